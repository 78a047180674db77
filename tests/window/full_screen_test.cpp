// Full screen as a player meets it, with and without a window manager: F11, Alt+Enter or
// --fullscreen make the window the screen's size, the playfield scaled to the largest size that
// fits and centred on black; the arrows steer as before; leaving puts the window back, 801 x 601
// at its place; a game won in full screen ends as any other.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "game_run.h"
#include "pictures.h"
#include "x_display.h"

namespace window_test {
namespace {

constexpr int ClientWidth = WindowPlace.Width;
constexpr int ClientHeight = WindowPlace.Height;
// A screen on which the client area fits twice over exactly in height: sharp, 100 pixels of
// black on either side.
constexpr Rect WholeScreen{0, 0, 1802, 1202};
constexpr int Scale = 2;
constexpr Rect Shown{100, 0, Scale* ClientWidth, Scale* ClientHeight};
constexpr bmp::Rgb Black{0, 0, 0};

enum class TWay { F11, AltEnter, Option };

struct TFullScreenCase {
  const char* Name;
  bool WindowManager;
  TWay Way;
};

void PrintTo(const TFullScreenCase& Case, std::ostream* Out) { *Out << Case.Name; }

// What the screen shows of Client scaled by Scale at Shown, black around it.
bmp::Image ScaledScreen(const bmp::Image& Client) {
  bmp::Image Screen(WholeScreen.Width, WholeScreen.Height, Black);
  for (int Y = 0; Y < Shown.Height; ++Y) {
    for (int X = 0; X < Shown.Width; ++X) {
      Screen.At(Shown.Left + X, Shown.Top + Y) = Client.At(X / Scale, Y / Scale);
    }
  }
  return Screen;
}

class FullScreen : public testing::TestWithParam<TFullScreenCase> {
 protected:
  FullScreen() : Run({WholeScreen.Width, WholeScreen.Height, 24, GetParam().WindowManager}) {
    // Keys whose every pixel has the colour left out, so that the frame holds still.
    GamePictures{Pozadie, Fimbo, bmp::Image(KeyWidth, KeyHeight, KeyColour)}.WriteTo(
        Run.Directory());
  }

  void TearDown() override {
    if (HasFailure()) {
      std::cerr << Run.State() << "\n";
    }
  }

  // The client area with the figure standing at (Left, Top).
  [[nodiscard]] bmp::Image ClientWithFigureAt(int Left, int Top) const {
    bmp::Image Field = Pozadie;
    DrawSprite(Field, Fimbo, Left, Top);
    return ClientArea(Field, ClientWidth, ClientHeight);
  }

  void Switch(WindowId Window) {
    Run.Xdotool({"key", "--window", std::to_string(Window),
                 GetParam().Way == TWay::AltEnter ? "alt+Return" : "F11"});
  }

  std::optional<Rect> PlaceOf(WindowId Window) {
    const auto State = Run.X().StateOf(Window);
    return State ? std::optional<Rect>(State->Place) : std::nullopt;
  }

  // The figure's place on the full screen, once it has held still for half a second.
  Rect RestingFigure() {
    std::optional<Rect> Last;
    int Still = 0;
    const bool Rests = WaitUntil([&] {
      const auto Now = BoundsOf(Run.X().SteadyScreenshot(WholeScreen), FigureColour, Shown);
      Still = Now && Last && *Now == *Last ? Still + 1 : 0;
      Last = Now;
      return Still >= 10;
    });
    if (!Rests || !Last) {
      throw std::runtime_error("the figure did not come to rest on the screen");
    }
    return *Last;
  }

  const bmp::Image Pozadie = PlacePattern(Playfield.Width, Playfield.Height);
  const bmp::Image Fimbo = Sprite(FigureSize, FigureSize, FigureColour);
  GameRun Run;
};

TEST_P(FullScreen, FillsTheScreenSteersAndGoesBackToItsPlace) {
  // Where the window goes on this screen: a game started in a window shows it.
  Run.Start();
  WindowId Window = Run.GameWindow();
  ASSERT_TRUE(WaitUntil([&] { return PlaceOf(Window) && PlaceOf(Window)->Width == ClientWidth; }));
  const Rect InTheWindow = *PlaceOf(Window);
  EXPECT_EQ(InTheWindow.Width, ClientWidth);
  EXPECT_EQ(InTheWindow.Height, ClientHeight);
  if (!GetParam().WindowManager) {
    EXPECT_EQ(InTheWindow, WindowPlace);
  }
  if (GetParam().Way == TWay::Option) {
    ASSERT_TRUE(Run.Close(Window).IsExitCode(0)) << Run.State();
    Run.Start({"--fullscreen"});
    Window = Run.GameWindow();
  } else {
    Run.X().Focus(Window);
    Switch(Window);
  }
  EXPECT_TRUE(WaitUntil([&] { return PlaceOf(Window) == WholeScreen; }))
      << "the window is at " << *PlaceOf(Window);

  // The start's frame, twice its size, in the middle; black beside it.
  const bmp::Image Start = ScaledScreen(ClientWithFigureAt(0, FloorY));
  Differences Seen;
  WaitUntil([&] {
    Seen = Compare(Run.X().SteadyScreenshot(WholeScreen), Start, WholeScreen);
    return Seen.Count == 0;
  });
  EXPECT_EQ(Seen.Count, 0) << Seen.FirstFew;
  Run.Xdotool({"mousemove", "900", "600"});
  EXPECT_TRUE(WaitUntil([&] { return Run.CursorIsHidden(); })) << "the mouse cursor shows";

  // Right steers the figure to the right, as in the window.
  Run.X().Focus(Window);
  Run.Xdotool({"keydown", "Right"});
  const bool Moved = WaitUntil([&] {
    const auto Figure = BoundsOf(Run.X().SteadyScreenshot(WholeScreen), FigureColour, Shown);
    return Figure && Figure->Left >= Shown.Left + (Scale * 30);
  });
  Run.Xdotool({"keyup", "Right"});
  EXPECT_TRUE(Moved) << "the figure did not go right";
  const Rect Figure = RestingFigure();
  EXPECT_EQ(Figure.Width, Scale * FigureSize);
  EXPECT_EQ((Figure.Left - Shown.Left) % Scale, 0);
  const int FigureLeft = (Figure.Left - Shown.Left) / Scale;
  const int FigureTop = (Figure.Top - Shown.Top) / Scale;
  const Differences There =
      Compare(Run.X().SteadyScreenshot(WholeScreen),
              ScaledScreen(ClientWithFigureAt(FigureLeft, FigureTop)), WholeScreen);
  EXPECT_EQ(There.Count, 0) << There.FirstFew;

  // Back in the window, at its place, unscaled.
  Switch(Window);
  EXPECT_TRUE(WaitUntil([&] { return PlaceOf(Window) == InTheWindow; }))
      << "the window is at " << *PlaceOf(Window) << ", was at " << InTheWindow;
  const bmp::Image Unscaled = ClientWithFigureAt(FigureLeft, FigureTop);
  WaitUntil([&] {
    Seen =
        Compare(Run.X().SteadyScreenshot(InTheWindow), Unscaled, {0, 0, ClientWidth, ClientHeight});
    return Seen.Count == 0;
  });
  EXPECT_EQ(Seen.Count, 0) << Seen.FirstFew;
  Run.Xdotool(
      {"mousemove", std::to_string(InTheWindow.Left + 400), std::to_string(InTheWindow.Top + 300)});
  EXPECT_TRUE(WaitUntil([&] { return !Run.CursorIsHidden(); })) << "the mouse cursor stays hidden";
  EXPECT_TRUE(Run.Close(Window).IsExitCode(0)) << Run.State();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FullScreen,
    testing::Values(TFullScreenCase{"F11", false, TWay::F11},
                    TFullScreenCase{"AltEnter", false, TWay::AltEnter},
                    TFullScreenCase{"Option", false, TWay::Option},
                    TFullScreenCase{"F11UnderAWindowManager", true, TWay::F11},
                    TFullScreenCase{"AltEnterUnderAWindowManager", true, TWay::AltEnter},
                    TFullScreenCase{"OptionUnderAWindowManager", true, TWay::Option}),
    [](const auto& Info) { return std::string(Info.param.Name); });

class FullScreenEnd : public testing::TestWithParam<bool> {};

// A figure this big with key frames this big: every key covers the figure's catch point from
// the start, and all ten are caught in the first tick.
TEST_P(FullScreenEnd, AGameWonInFullScreenSaysGratulujemAndEndsWithExitCode0) {
  GameRun Run({WholeScreen.Width, WholeScreen.Height, 24, GetParam()});
  GamePictures{PlacePattern(Playfield.Width, Playfield.Height), Sprite(600, 560, FigureColour),
               Sprite(399, 199, KeyColour)}
      .WriteTo(Run.Directory());
  Run.Start({"--fullscreen"});
  const WindowId Box = Run.MessageBox();
  EXPECT_TRUE(Run.WaitForMessage("GRATULUJEM")) << Run.State();
  const WindowId Window = Run.GameWindow();
  EXPECT_EQ(Run.X().StateOf(Window)->Place, WholeScreen);
  Run.DismissMessageBox(Box);
  EXPECT_TRUE(Run.WaitForExit().IsExitCode(0)) << Run.State();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FullScreenEnd, testing::Values(false, true),
                         [](const auto& Info) {
                           return std::string(Info.param ? "UnderAWindowManager" : "Alone");
                         });

}  // namespace
}  // namespace window_test
