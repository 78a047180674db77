// Steering the figure with the keyboard, watched frame by frame on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace window_test {
namespace {

// --- Steering ------------------------------------------------------------------------------------

struct Position {
  int X = 0;
  int Y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

std::ostream& operator<<(std::ostream& Out, const Position& At) {
  return Out << "(" << At.X << ", " << At.Y << ")";
}

std::string Listed(const std::vector<Position>& Positions) {
  std::ostringstream Text;
  for (const Position& At : Positions) {
    Text << At << " ";
  }
  return Text.str();
}

int Triangular(int N) { return N * (N + 1) / 2; }

std::optional<int> SquareRoot(int Value) {
  for (int Root = 0; Root * Root <= Value; ++Root) {
    if (Root * Root == Value) {
      return Root;
    }
  }
  return std::nullopt;
}

// Where the figure stands after each tick when an arrow is held for Peak ticks from standing
// still and then let go: 1, 3, 6, ... while the speed grows by one a tick, then the speed
// falls by one a tick until the figure stands again, Peak squared pixels away.
std::vector<int> AccelerateAndDecay(int Peak) {
  std::vector<int> Distances;
  for (int Tick = 0; Tick <= Peak; ++Tick) {
    Distances.push_back(Triangular(Tick));
  }
  for (int Speed = Peak - 1; Speed >= 0; --Speed) {
    Distances.push_back(Distances.back() + Speed);
  }
  return Distances;
}

// The figure's place in every frame the test sees; the keys, which move on every tick, tell
// how many frames have gone by.
class FigureWatch {
 public:
  FigureWatch(XConnection& X, WindowId Window) : FX(X), FWindow(Window) {}

  // Positions seen, each change once, the first one included.
  [[nodiscard]] const std::vector<Position>& Positions() const { return FPositions; }
  [[nodiscard]] Position Now() const { return FPositions.back(); }

  void WaitForPosition(const std::function<bool(Position)>& Wanted, const std::string& What) {
    if (!WaitUntil([&] { return Look() && Wanted(Now()); })) {
      throw std::runtime_error("the figure never " + What + "; seen: " + Listed(FPositions));
    }
  }

  void WaitForFrames(int Count) {
    const int Until = FFrames + Count;
    if (!WaitUntil([&] { return Look() && FFrames >= Until; })) {
      throw std::runtime_error("the game stopped drawing new frames");
    }
  }

  // Waits until the figure has stood still for Count frames.
  void WaitForRest(int Count) {
    if (!WaitUntil([&] { return Look() && FFrames - FFramesAtLastMove >= Count; })) {
      throw std::runtime_error("the figure never came to rest; seen: " + Listed(FPositions));
    }
  }

 private:
  // Takes one look at the screen; false when the figure is not to be seen (yet).
  bool Look() {
    const auto State = FX.StateOf(FWindow);
    if (!State) {
      throw std::runtime_error("the game's window is gone");
    }
    const bmp::Image Shown = FX.SteadyScreenshot(State->Place);
    const auto Figure = BoundsOf(Shown, FigureColour, Playfield);
    if (!Figure) {
      return false;
    }
    // Measured from the edges that are on the field: beyond an edge the figure is cut off.
    const Position At{Figure->Left > 0 ? Figure->Left : Figure->Right() - FigureSize,
                      Figure->Top > 0 ? Figure->Top : Figure->Bottom() - FigureSize};
    // The rows the keys fly in, hashed (FNV-1a): a new hash is a new frame.
    std::uint64_t Keys = 1469598103934665603ULL;
    const auto KeyRows = Shown.Pixels.begin() +
                         static_cast<std::ptrdiff_t>(Shown.Width) * (KeysLowestTop + KeyHeight + 1);
    for (auto Pixel = Shown.Pixels.begin(); Pixel != KeyRows; ++Pixel) {
      for (const std::uint8_t Channel : {Pixel->R, Pixel->G, Pixel->B}) {
        Keys = (Keys ^ Channel) * 1099511628211ULL;
      }
    }
    if (Keys != FKeys) {
      FKeys = Keys;
      ++FFrames;
    }
    if (FPositions.empty() || At != FPositions.back()) {
      FPositions.push_back(At);
      FFramesAtLastMove = FFrames;
    }
    return true;
  }

  XConnection& FX;
  WindowId FWindow;
  std::vector<Position> FPositions;
  std::uint64_t FKeys = 0;
  int FFrames = 0;
  int FFramesAtLastMove = 0;
};

class Steering : public WindowTest {
 protected:
  void SetUp() override {
    GamePictures{bmp::Image(Playfield.Width, Playfield.Height, PlainBackground),
                 Sprite(FigureSize, FigureSize, FigureColour),
                 Sprite(KeyWidth, KeyHeight, KeyColour)}
        .WriteTo(Directory.Path());
    // The SDL key codes of %, &, ' and ( are the Windows codes of the four arrows (37 ... 40).
    // SDL names a key by what it types without Shift (digits on the number row, always); on a
    // US keyboard only ' is typed so, and three other keys are made to type the others, before
    // the game reads the keyboard map.
    X.RemapKey("bracketleft", "percent");
    X.RemapKey("bracketright", "ampersand");
    X.RemapKey("backslash", "parenleft");
    StartGame();
    Window = GameWindow();
    // The keys go where the focus is; without a window manager nobody else puts it there.
    X.Focus(Window);
    Watch = std::make_unique<FigureWatch>(X, Window);
    Watch->WaitForPosition(
        [](Position At) {
          return At == Position{0, FloorY};
        },
        "stood in the bottom-left corner");
  }

  WindowId Window = 0;
  std::unique_ptr<FigureWatch> Watch;
};

TEST_F(Steering, HoldingAnArrowAcceleratesAndLettingGoLetsTheSpeedDecay) {
  // Held long enough that the peak speed is at least 11 and the figure stops 121 pixels or
  // more from the left edge: no square number up there is also a triangular one, so a figure
  // that stopped dead on release could not pass for one that slowed down.
  Xdotool({"keydown", "Right"});
  Watch->WaitForPosition([](Position At) { return At.X >= Triangular(11); }, "reached x 66");
  Xdotool({"keyup", "Right"});
  Watch->WaitForRest(4);

  const std::vector<Position> Rightwards = Watch->Positions();
  const Position Stop = Watch->Now();
  const auto Peak = SquareRoot(Stop.X);
  ASSERT_TRUE(Peak.has_value()) << "stopped at x " << Stop.X
                                << ", not where a speed decaying by one a tick ends; seen: "
                                << Listed(Rightwards);
  EXPECT_GE(*Peak, 11);
  EXPECT_LT(Stop.X + FigureSize, Playfield.Width) << "ran into the right edge";
  const std::vector<int> Path = AccelerateAndDecay(*Peak);
  for (const Position& At : Rightwards) {
    EXPECT_NE(std::find(Path.begin(), Path.end(), At.X), Path.end())
        << At << " is off the path of speed 1, 2, ... " << *Peak
        << ", ... 1; seen: " << Listed(Rightwards);
    EXPECT_EQ(At.Y, FloorY) << "left the floor; seen: " << Listed(Rightwards);
  }

  // The same leftwards, from where it stopped.
  Xdotool({"keydown", "Left"});
  Watch->WaitForPosition([&](Position At) { return At.X <= Stop.X - Triangular(2); },
                         "moved back left");
  Xdotool({"keyup", "Left"});
  Watch->WaitForRest(4);

  const std::vector<Position> Leftwards(
      Watch->Positions().begin() + static_cast<std::ptrdiff_t>(Rightwards.size()),
      Watch->Positions().end());
  const auto LeftPeak = SquareRoot(Stop.X - Watch->Now().X);
  ASSERT_TRUE(LeftPeak.has_value()) << "seen leftwards: " << Listed(Leftwards);
  const std::vector<int> LeftPath = AccelerateAndDecay(*LeftPeak);
  for (const Position& At : Leftwards) {
    EXPECT_NE(std::find(LeftPath.begin(), LeftPath.end(), Stop.X - At.X), LeftPath.end())
        << At << " is off the path of speed -1, -2, ... -" << *LeftPeak
        << ", ... -1; seen leftwards: " << Listed(Leftwards);
  }
}

TEST_F(Steering, UpLiftsTheFigureAndGravityBringsItDown) {
  Xdotool({"keydown", "Up"});
  Watch->WaitForPosition([](Position At) { return At.Y <= FloorY - 3; }, "rose");
  Xdotool({"keyup", "Up"});
  Watch->WaitForPosition([](Position At) { return At.Y >= FloorY; }, "came back down");
  Watch->WaitForRest(4);

  // Up, then down, each without turning back on the way, and never sideways.
  const std::vector<Position>& Seen = Watch->Positions();
  ASSERT_GE(Seen.size(), 3U) << Listed(Seen);
  const auto Top =
      std::min_element(Seen.begin(), Seen.end(), [](Position A, Position B) { return A.Y < B.Y; });
  EXPECT_TRUE(std::is_sorted(Seen.begin(), Top + 1, [](Position A, Position B) {
    return A.Y > B.Y;
  })) << Listed(Seen);
  EXPECT_TRUE(std::is_sorted(Top, Seen.end(), [](Position A, Position B) { return A.Y < B.Y; }))
      << Listed(Seen);
  EXPECT_TRUE(std::all_of(Seen.begin(), Seen.end(), [](Position At) { return At.X == 0; }))
      << Listed(Seen);
  // The floor stops it after the move that reaches it, which may end a little beyond.
  EXPECT_LT(Seen[Seen.size() - 2].Y, FloorY) << Listed(Seen);
  EXPECT_GE(Seen.back().Y, FloorY) << Listed(Seen);
}

// Keys that are not arrows, by their X keysym names.
const std::array<std::string, 7> NotArrows{"a",       "space",     "Escape",   "apostrophe",
                                           "percent", "ampersand", "parenleft"};

TEST_F(Steering, KeysThatAreNotArrowsChangeNothing) {
  // Standing still, each held for a few ticks and let go: the figure stays.
  for (const std::string& Key : NotArrows) {
    Xdotool({"keydown", Key});
    Watch->WaitForFrames(2);
    Xdotool({"keyup", Key});
    Watch->WaitForFrames(2);
    ASSERT_EQ(Watch->Positions(), std::vector<Position>{(Position{0, FloorY})})
        << "moved when " << Key << " was pressed or let go";
  }
  EXPECT_FALSE(Exited()) << GameState();

  // While an arrow is held, pressing and letting go of them leaves the arrow in charge: the
  // figure goes on speeding up by one a tick.
  Xdotool({"keydown", "Right"});
  Watch->WaitForPosition([](Position At) { return At.X > 0; }, "moved right");
  for (const std::string& Key : NotArrows) {
    Xdotool({"keydown", Key});
    Watch->WaitForFrames(1);
    Xdotool({"keyup", Key});
    Watch->WaitForFrames(1);
  }
  const std::vector<Position> Seen = Watch->Positions();
  Xdotool({"keyup", "Right"});
  for (const Position& At : Seen) {
    const auto Ticks = SquareRoot(8 * At.X + 1);  // x is triangular exactly then
    EXPECT_TRUE(Ticks.has_value())
        << At << " is not where a steady speed-up puts the figure; seen: " << Listed(Seen);
  }
  EXPECT_GE(Seen.back().X, Triangular(2 * static_cast<int>(NotArrows.size())));
}

}  // namespace
}  // namespace window_test
