// The real game in a real X window, met as a player meets it: started in a directory of
// pictures, steered with keys through the X server, closed like a window manager closes it,
// and read back from the screen's pixels, the window's properties and the texts its message
// boxes draw. Every test has its own X server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, not C++
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bmp_writer.h"
#include "pictures.h"
#include "process.h"
#include "x_display.h"

namespace window_test {
namespace {

using namespace std::chrono_literals;

// Table cases print as their names in test listings.
template <class TCase>
requires requires(const TCase& Case) { Case.Name; }
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Spelled out byte by byte so that it does not depend on how this file is read:
// "Fimbo a kľúče - Orlenda".
const std::string Caption =
    "Fimbo a k\xC4\xBE\xC3\xBA\xC4\x8D"
    "e - Orlenda";
const std::string MessageBoxTitle = "Fimbo";

constexpr Rect WindowPlace{504, 111, 801, 601};
constexpr Rect Playfield{0, 0, 800, 600};
// Keys keep their top edge within 0 ... 400 at the end of every tick.
constexpr int KeysLowestTop = 400;

// The screen is wide enough that a message box, which SDL centres on it, stays clear of the
// game's window and every pixel of the frame below it can be seen.
constexpr int ScreenWidth = 3200;
constexpr int ScreenHeight = 1200;

// The longest wait for anything the game is to do: ten times what it needs on a busy machine.
constexpr auto Patience = 10s;

const std::array<std::string, 6> PictureFiles{"pozadie.bmp", "fimbo.bmp", "kluc0.bmp",
                                              "kluc1.bmp",   "kluc2.bmp", "kluc3.bmp"};

std::filesystem::path GameExecutable() {
  if (const char* Override = std::getenv("FIMBO_EXECUTABLE")) {
    return Override;
  }
  return FIMBO_EXECUTABLE;
}

// Where the build put the default pictures: beside the game.
std::filesystem::path DefaultPicturesDirectory() { return GameExecutable().parent_path(); }

// Asks Condition again every few milliseconds until it holds or Limit has passed.
bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Limit = Patience) {
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() >= Deadline) {
      return false;
    }
    std::this_thread::sleep_for(3ms);
  }
  return true;
}

std::string ReadText(const std::filesystem::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string Template = (std::filesystem::temp_directory_path() / "fimbo-window-XXXXXX");
    if (mkdtemp(Template.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary directory");
    }
    FPath = Template;
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() {
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
  }
  [[nodiscard]] const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// Six pictures made by a test, written where the game will look for them.
struct GamePictures {
  bmp::Image Pozadie;
  bmp::Image Fimbo;
  bmp::Image Kluc;  // all four frames

  void WriteTo(const std::filesystem::path& Directory) const {
    bmp::Write24(Directory / "pozadie.bmp", Pozadie);
    bmp::Write24(Directory / "fimbo.bmp", Fimbo);
    for (int Frame = 0; Frame < 4; ++Frame) {
      bmp::Write24(Directory / ("kluc" + std::to_string(Frame) + ".bmp"), Kluc);
    }
  }
};

// The first frame of a game: the background with the figure standing in the bottom-left corner.
bmp::Image StartFrame(const bmp::Image& Pozadie, const bmp::Image& Fimbo) {
  bmp::Image Frame = Pozadie;
  DrawSprite(Frame, Fimbo, 0, Playfield.Height - Fimbo.Height);
  return Frame;
}

// One test's X server, its game, and what it needs to watch them.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() = default;
  // On a screen of Width x Height instead.
  WindowTest(int Width, int Height) : Display{Width, Height} {}

  void TearDown() override {
    if (HasFailure()) {
      ShowWhatWasOnTheScreen();
    }
  }

  // Copies the default pictures into the game's directory, but Leave.
  void UseDefaultPictures(const std::vector<std::string>& Leave = {}) const {
    for (const std::string& File : PictureFiles) {
      if (std::find(Leave.begin(), Leave.end(), File) == Leave.end()) {
        std::filesystem::copy_file(DefaultPicturesDirectory() / File, Directory.Path() / File);
      }
    }
  }

  void StartGame(const std::string& Language = "C.UTF-8") {
    LaunchOptions Options;
    Options.Arguments = Wrapper;
    Options.Arguments.push_back(GameExecutable().string());
    Options.WorkingDirectory = Directory.Path();
    Options.OutputFile = OutputPath();
    Options.StandardError = GameStandardError;
    Options.Environment = {{"DISPLAY", Display.Name()}, {"LANG", Language},
                           {"LC_ALL", std::nullopt},    {"LC_CTYPE", std::nullopt},
                           {"LANGUAGE", std::nullopt},  {"SDL_VIDEODRIVER", std::nullopt}};
    Options.Environment.insert(Options.Environment.end(), GameEnvironment.begin(),
                               GameEnvironment.end());
#ifdef FIMBO_LSAN_SUPPRESSIONS
    if (std::getenv("LSAN_OPTIONS") == nullptr) {
      Options.Environment.emplace_back("LSAN_OPTIONS", "suppressions=" FIMBO_LSAN_SUPPRESSIONS);
    }
#endif
    Game = std::make_unique<ChildProcess>(Options);
  }

  // The game's window, once it is on the screen.
  WindowId GameWindow() {
    std::optional<WindowId> Found;
    const bool Shown = WaitUntil([&] {
      Found = FindGameWindow();
      return Found.has_value() || Exited();
    });
    if (!Shown || !Found) {
      throw std::runtime_error("the game's window did not appear (" + GameState() + ")");
    }
    return *Found;
  }

  std::optional<WindowId> FindGameWindow() {
    for (const WindowId Window : X.TopLevelWindows()) {
      const auto State = X.StateOf(Window);
      if (State && State->Viewable && X.ProcessIdOf(Window) == Game->Pid()) {
        return Window;
      }
    }
    return std::nullopt;
  }

  // The message box, once it is on the screen.
  WindowId MessageBox() {
    std::optional<WindowId> Found;
    const bool Shown = WaitUntil([&] {
      Found = FindMessageBox();
      return Found.has_value() || Exited();
    });
    if (!Shown || !Found) {
      throw std::runtime_error("no message box appeared (" + GameState() + ")");
    }
    return *Found;
  }

  std::optional<WindowId> FindMessageBox() {
    for (const WindowId Window : X.TopLevelWindows()) {
      const auto State = X.StateOf(Window);
      if (State && State->Viewable &&
          (X.Utf8NameOf(Window) == MessageBoxTitle || X.NameOf(Window) == MessageBoxTitle)) {
        return Window;
      }
    }
    return std::nullopt;
  }

  // Presses Return in the box until it goes: a key that comes while the box is still
  // settling on the screen can be lost.
  void DismissMessageBox(WindowId Box) {
    const bool Gone = WaitUntil([&] {
      Xdotool({"key", "--window", std::to_string(Box), "Return"});
      return WaitUntil(
          [&] {
            const auto State = X.StateOf(Box);
            return !State || !State->Viewable;
          },
          1s);
    });
    if (!Gone) {
      throw std::runtime_error("the message box did not go on Return");
    }
  }

  // Waits until a message box has said Message: that text and nothing more, and then the
  // label of its button. False if none did.
  bool WaitForMessage(const std::string& Message) {
    return WaitUntil([&] { return DrawnTexts.Text().find(Message + "OK") != std::string::npos; });
  }

  ExitStatus WaitForExit() {
    if (const auto Status = Game->WaitForExit(Patience)) {
      return *Status;
    }
    throw std::runtime_error("the game did not end");
  }

  bool Exited() { return Game->WaitForExit(0ms).has_value(); }

  std::string GameState() {
    const auto Status = Game->WaitForExit(0ms);
    return Status ? "the game ended with " + Status->Describe() + "; it wrote: " + GameOutput()
                  : "the game is running";
  }

  [[nodiscard]] std::string GameOutput() const { return ReadText(OutputPath()); }

  // The game's client area as it is on the screen.
  bmp::Image ClientPixels(WindowId Window) {
    const auto State = X.StateOf(Window);
    if (!State) {
      throw std::runtime_error("the game's window is gone");
    }
    return X.SteadyScreenshot(State->Place);
  }

  // Waits until the client area equals Expected within Area; returns what differed last.
  Differences WaitForPixels(WindowId Window, const bmp::Image& Expected, const Rect& Area) {
    Differences Last;
    WaitUntil([&] {
      const bmp::Image Shown = ClientPixels(Window);
      if (Shown.Width != Expected.Width || Shown.Height != Expected.Height) {
        Last = {1, "the client area is " + std::to_string(Shown.Width) + " x " +
                       std::to_string(Shown.Height)};
        return false;
      }
      Last = Compare(Shown, Expected, Area);
      return Last.Count == 0;
    });
    return Last;
  }

  void Xdotool(std::vector<std::string> Arguments) const {
    LaunchOptions Options;
    Arguments.insert(Arguments.begin(), "xdotool");
    Options.Arguments = std::move(Arguments);
    Options.Environment = {{"DISPLAY", Display.Name()}};
    const ExitStatus Status = RunToEnd(Options, Patience);
    if (!Status.IsExitCode(0)) {
      throw std::runtime_error("xdotool " + Options.Arguments[1] + " ended with " +
                               Status.Describe());
    }
  }

  // What StartGame starts the game with besides: a command it is given to ("nohup",
  // "prlimit"), variables, a standard error of its own (-1: the output file's).
  std::vector<std::string> Wrapper;
  std::vector<std::pair<std::string, std::optional<std::string>>> GameEnvironment;
  int GameStandardError = -1;

  TemporaryDirectory Directory;
  VirtualDisplay Display{ScreenWidth, ScreenHeight};
  XConnection X{Display.Name()};
  DrawnTextRecorder DrawnTexts{Display.Name()};
  // Last, so that it goes first: the game ends before its X server does.
  std::unique_ptr<ChildProcess> Game;

 private:
  [[nodiscard]] std::filesystem::path OutputPath() const { return Directory.Path() / "output"; }

  void ShowWhatWasOnTheScreen() {
    std::ostringstream Report;
    if (Game) {
      Report << GameState() << "\n";
    }
    Report << "text drawn: \"" << DrawnTexts.Text() << "\"";
    LaunchOptions Tree;
    Tree.Arguments = {"xwininfo", "-root", "-tree"};
    Tree.Environment = {{"DISPLAY", Display.Name()}};
    Tree.OutputFile = Directory.Path() / "windows";
    try {
      RunToEnd(Tree, Patience);
      Report << "\nwindows:\n" << ReadText(Tree.OutputFile);
    } catch (const std::exception& Error) {
      Report << "\nno list of windows: " << Error.what();
    }
    std::cerr << Report.str() << '\n';
  }
};

// --- The window with the default pictures --------------------------------------------------------

struct Locale {
  const char* Name;
  const char* Lang;
};

class DefaultPictures : public WindowTest, public ::testing::WithParamInterface<Locale> {};

TEST_P(DefaultPictures, ShowsTheCaptionThePlaceAndTheFirstFrame) {
  UseDefaultPictures();
  const bmp::Image Pozadie = ReadBmp24(Directory.Path() / "pozadie.bmp");
  const bmp::Image Fimbo = ReadBmp24(Directory.Path() / "fimbo.bmp");
  const bmp::Image Kluc = ReadBmp24(Directory.Path() / "kluc1.bmp");
  StartGame(GetParam().Lang);
  const WindowId Window = GameWindow();

  EXPECT_EQ(X.Utf8NameOf(Window), Caption);
  EXPECT_EQ(X.NameOf(Window), Caption) << "as a window manager that reads only WM_NAME shows it";
  // No window manager moves it: the client area is where the game put it.
  EXPECT_EQ(X.StateOf(Window)->Place, WindowPlace);

  // Below the keys' reach the first ticks draw exactly the background and the figure; the
  // column right of and the row below the playfield stay the window's grey.
  const bmp::Image Expected =
      ClientArea(StartFrame(Pozadie, Fimbo), WindowPlace.Width, WindowPlace.Height);
  const int KeysReach = KeysLowestTop + Kluc.Height + 1;
  const Rect BelowTheKeys{0, KeysReach, WindowPlace.Width, WindowPlace.Height - KeysReach};
  const Differences Below = WaitForPixels(Window, Expected, BelowTheKeys);
  EXPECT_EQ(Below.Count, 0) << Below.FirstFew;

  const bmp::Image Shown = ClientPixels(Window);
  const Differences RightStrip = Compare(Shown, Expected, {800, 0, 1, 601});
  EXPECT_EQ(RightStrip.Count, 0) << RightStrip.FirstFew;
  const Differences BottomStrip = Compare(Shown, Expected, {0, 600, 801, 1});
  EXPECT_EQ(BottomStrip.Count, 0) << BottomStrip.FirstFew;
  // Above, ten keys cover at most their own area of the background.
  const Differences Above = Compare(Shown, Expected, {0, 0, 800, KeysReach});
  EXPECT_GT(Above.Count, 0) << "no key was drawn";
  EXPECT_LE(Above.Count, 10 * Kluc.Width * Kluc.Height) << Above.FirstFew;
}

// The caption comes out right whatever the user's locale says about characters.
INSTANTIATE_TEST_SUITE_P(Locales, DefaultPictures,
                         ::testing::Values(Locale{"Utf8Locale", "C.UTF-8"}, Locale{"CLocale", "C"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- The pictures the game carries ---------------------------------------------------------------

// Started in a directory that holds none of the six, the game plays its own: the pictures the
// build drew beside it, which it carries.
TEST_F(WindowTest, PlaysItsOwnPicturesWhereTheDirectoryHoldsNone) {
  std::ofstream(Directory.Path() / "notes.txt") << "not a picture of the game's\n";
  const bmp::Image Pozadie = ReadBmp24(DefaultPicturesDirectory() / "pozadie.bmp");
  const bmp::Image Fimbo = ReadBmp24(DefaultPicturesDirectory() / "fimbo.bmp");
  const bmp::Image Kluc = ReadBmp24(DefaultPicturesDirectory() / "kluc1.bmp");
  StartGame();
  const WindowId Window = GameWindow();
  const bmp::Image Expected =
      ClientArea(StartFrame(Pozadie, Fimbo), WindowPlace.Width, WindowPlace.Height);
  const int KeysReach = KeysLowestTop + Kluc.Height + 1;
  const Differences Below = WaitForPixels(Window, Expected, {0, KeysReach, 800, 600 - KeysReach});
  EXPECT_EQ(Below.Count, 0) << Below.FirstFew;
}

// --- Options ------------------------------------------------------------------------------------

struct Option {
  const char* Name;
  std::vector<std::string> Arguments;
  int ExitCode;
  const char* Says;  // the start of what it writes
};

class Options : public ::testing::TestWithParam<Option> {};

// Answered before any window or picture: without a display, in a directory whose only
// picture is broken, nothing but the answer comes out.
TEST_P(Options, AreAnsweredWithoutADisplayOrAPicture) {
  const Option& Case = GetParam();
  const TemporaryDirectory Directory;
  std::ofstream(Directory.Path() / "pozadie.bmp") << "not a picture\n";
  LaunchOptions Launch;
  Launch.Arguments = {GameExecutable().string()};
  Launch.Arguments.insert(Launch.Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
  Launch.WorkingDirectory = Directory.Path();
  Launch.OutputFile = Directory.Path() / "output";
  Launch.Environment = {{"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"SDL_VIDEODRIVER", std::nullopt}};
  const ExitStatus Status = RunToEnd(Launch, Patience);
  const std::string Output = ReadText(Launch.OutputFile);
  EXPECT_TRUE(Status.IsExitCode(Case.ExitCode)) << Status.Describe() << ": " << Output;
  EXPECT_EQ(Output.rfind(Case.Says, 0), 0U) << Output;
  EXPECT_EQ(Output.find("no display is available"), std::string::npos) << Output;
  EXPECT_EQ(Output.find("pozadie.bmp\""), std::string::npos) << Output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(
        Option{"Help", {"--help"}, 0, "Usage: fimbo [--fullscreen | --help | --version]\n"},
        Option{"Version", {"--version"}, 0, "fimbo " FIMBO_VERSION "\n"},
        Option{"Unknown", {"--full"}, 2, "fimbo: unknown option \"--full\"\nUsage: fimbo"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- Where the window goes -----------------------------------------------------------------------

struct Screen {
  const char* Name;
  int Width;
  int Height;
  int Left;  // where the client area's top-left corner must be
  int Top;
};

class Placement : public WindowTest, public ::testing::WithParamInterface<Screen> {
 protected:
  Placement() : WindowTest(GetParam().Width, GetParam().Height) {}
};

// The window keeps its size and lies wholly on the screen; where it fits, at 504, 111.
TEST_P(Placement, TheWholeWindowLiesOnTheScreen) {
  const Screen& Case = GetParam();
  StartGame();
  const WindowId Window = GameWindow();
  const auto State = X.StateOf(Window);
  ASSERT_TRUE(State.has_value());
  EXPECT_EQ(State->Place, (Rect{Case.Left, Case.Top, WindowPlace.Width, WindowPlace.Height}));
}

INSTANTIATE_TEST_SUITE_P(Screens, Placement,
                         ::testing::Values(Screen{"Xga1024x768", 1024, 768, 223, 111},
                                           Screen{"Hd1280x720", 1280, 720, 479, 111},
                                           Screen{"FullHd1920x1080", 1920, 1080, 504, 111}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- Steering ------------------------------------------------------------------------------------

constexpr bmp::Rgb PlainBackground{40, 90, 160};
constexpr bmp::Rgb FigureColour{200, 60, 30};
constexpr bmp::Rgb KeyColour{250, 210, 0};
constexpr int FigureSize = 40;
constexpr int FloorY = Playfield.Height - FigureSize;
// Small keys fly no lower than row 400 + 8, far above the figure's catch point, which stays
// below row 500 in these tests.
constexpr int KeyWidth = 12;
constexpr int KeyHeight = 8;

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

// --- Closing the window --------------------------------------------------------------------------

class Closing : public WindowTest {};

TEST_F(Closing, TheWindowEndsTheGameWithExitCode0) {
  UseDefaultPictures();
  StartGame();
  const WindowId Window = GameWindow();
  X.SendDeleteWindow(Window);
  EXPECT_TRUE(WaitForExit().IsExitCode(0)) << GameState();
  EXPECT_FALSE(FindGameWindow().has_value());
  EXPECT_EQ(DrawnTexts.Text(), "") << "a message box was shown";
}

// --- The end of the game -------------------------------------------------------------------------

class EndOfGame : public WindowTest {};

TEST_F(EndOfGame, CatchingTheLastKeyShowsGratulujemOverAFrameWithoutKeys) {
  // A figure this big with key frames this big: every key covers the figure's catch point
  // (600, 320) from the start, and all ten are caught in the first tick.
  const GamePictures Pictures{PlacePattern(Playfield.Width, Playfield.Height),
                              Sprite(600, 560, FigureColour), Sprite(399, 199, KeyColour)};
  Pictures.WriteTo(Directory.Path());
  StartGame();
  const WindowId Box = MessageBox();
  EXPECT_TRUE(WaitForMessage("GRATULUJEM")) << "the box says something else";

  const WindowId Window = GameWindow();
  const Rect GamePlace = X.StateOf(Window)->Place;
  const Rect BoxPlace = X.StateOf(Box)->Place;
  ASSERT_FALSE(BoxPlace.Overlaps(GamePlace))
      << "the box (" << BoxPlace << ") hides part of the frame (" << GamePlace << ")";
  const bmp::Image Expected = ClientArea(StartFrame(Pictures.Pozadie, Pictures.Fimbo),
                                         WindowPlace.Width, WindowPlace.Height);
  const Differences Frame = Compare(X.SteadyScreenshot(GamePlace), Expected,
                                    {0, 0, WindowPlace.Width, WindowPlace.Height});
  EXPECT_EQ(Frame.Count, 0) << Frame.FirstFew;
  EXPECT_FALSE(Exited()) << "the game did not wait for the box: " << GameState();

  DismissMessageBox(Box);
  EXPECT_TRUE(WaitForExit().IsExitCode(0)) << GameState();
}

// --- A picture that cannot be read ---------------------------------------------------------------

struct UnreadablePicture {
  const char* Name;
  std::vector<std::string> Left;  // default pictures not copied
  const char* NotABitmap;         // a file written with text instead, or nullptr
  const char* Message;
};

class UnreadablePictures : public WindowTest,
                           public ::testing::WithParamInterface<UnreadablePicture> {};

TEST_P(UnreadablePictures, NamesTheFileAndEndsWithExitCode1) {
  const UnreadablePicture& Case = GetParam();
  UseDefaultPictures(Case.Left);
  if (Case.NotABitmap != nullptr) {
    std::ofstream(Directory.Path() / Case.NotABitmap) << "not a picture\n";
  }
  StartGame();
  const WindowId Box = MessageBox();
  EXPECT_TRUE(WaitForMessage(Case.Message)) << "the box does not say " << Case.Message;
  // No window but the box was ever mapped: no frame was drawn anywhere.
  const std::vector<WindowId> Mapped = X.MappedWindows();
  EXPECT_TRUE(std::all_of(Mapped.begin(), Mapped.end(), [&](WindowId W) { return W == Box; }))
      << Mapped.size() << " windows were mapped";
  EXPECT_FALSE(FindGameWindow().has_value());

  DismissMessageBox(Box);
  EXPECT_TRUE(WaitForExit().IsExitCode(1)) << GameState();
  EXPECT_NE(GameOutput().find(Case.Message), std::string::npos) << GameOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadablePictures,
    ::testing::Values(
        UnreadablePicture{"OnlyTheBackground",
                          {PictureFiles.begin() + 1, PictureFiles.end()},
                          nullptr,
                          "Unable to open file \"fimbo.bmp\""},
        UnreadablePicture{
            "NoBackground", {"pozadie.bmp"}, nullptr, "Unable to open file \"pozadie.bmp\""},
        UnreadablePicture{
            "KeyFrameNotABitmap", {"kluc2.bmp"}, "kluc2.bmp", "Wrong image format: \"kluc2.bmp\""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- Resizing ------------------------------------------------------------------------------------

class Resizing : public WindowTest {};

TEST_F(Resizing, LeavesThePlayfieldInPlaceAndUnscaled) {
  // Keys whose every pixel has the colour left out: nothing on the frame moves.
  const GamePictures Pictures{PlacePattern(Playfield.Width, Playfield.Height),
                              Sprite(FigureSize, FigureSize, FigureColour),
                              bmp::Image(KeyWidth, KeyHeight, KeyColour)};
  Pictures.WriteTo(Directory.Path());
  StartGame();
  const WindowId Window = GameWindow();
  const bmp::Image Frame = StartFrame(Pictures.Pozadie, Pictures.Fimbo);
  const Differences Before =
      WaitForPixels(Window, ClientArea(Frame, WindowPlace.Width, WindowPlace.Height),
                    {0, 0, WindowPlace.Width, WindowPlace.Height});
  ASSERT_EQ(Before.Count, 0) << Before.FirstFew;
  // A window manager would let the user make it larger.
  const SizeLimits Limits = X.SizeLimitsOf(Window);
  if (Limits.Maximum) {
    EXPECT_GE(Limits.Maximum->first, 1000);
    EXPECT_GE(Limits.Maximum->second, 800);
  }

  Xdotool({"windowsize", std::to_string(Window), "1000", "800"});
  const Differences After = WaitForPixels(Window, ClientArea(Frame, 1000, 800), {0, 0, 1000, 800});
  EXPECT_EQ(After.Count, 0) << After.FirstFew;
  EXPECT_EQ(X.StateOf(Window)->Place, (Rect{WindowPlace.Left, WindowPlace.Top, 1000, 800}));
}

// --- Stop signals --------------------------------------------------------------------------------

struct StopSignal {
  const char* Name;
  int Number;
};

const std::array<StopSignal, 3> AllStopSignals{
    {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}}};

class StopSignals : public WindowTest, public ::testing::WithParamInterface<StopSignal> {
 protected:
  void Send() const { kill(Game->Pid(), GetParam().Number); }
};

// As closing the window: exit code 0, no box.
TEST_P(StopSignals, EndTheGameAsClosingItsWindowDoes) {
  UseDefaultPictures();
  StartGame();
  GameWindow();
  Send();
  EXPECT_TRUE(WaitForExit().IsExitCode(0)) << GameState();
  EXPECT_EQ(DrawnTexts.Text(), "") << "a message box was shown";
}

// The box's own loop holds the game: the signal ends it with the code the box leads to.
TEST_P(StopSignals, EndTheGameWithGratulujemUpWithExitCode0) {
  GamePictures{PlacePattern(Playfield.Width, Playfield.Height), Sprite(600, 560, FigureColour),
               Sprite(399, 199, KeyColour)}
      .WriteTo(Directory.Path());
  StartGame();
  MessageBox();
  ASSERT_TRUE(WaitForMessage("GRATULUJEM"));
  Send();
  EXPECT_TRUE(WaitForExit().IsExitCode(0)) << GameState();
}

TEST_P(StopSignals, EndTheGameWithTheErrorBoxUpWithExitCode1) {
  UseDefaultPictures({"fimbo.bmp"});
  StartGame();
  MessageBox();
  ASSERT_TRUE(WaitForMessage("Unable to open file \"fimbo.bmp\""));
  Send();
  EXPECT_TRUE(WaitForExit().IsExitCode(1)) << GameState();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignals, ::testing::ValuesIn(AllStopSignals),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- Memory ----------------------------------------------------------------------------------

// The game under address-space limits (ulimit -v) from too little to start at all up to more
// than it needs, with a 4000 x 3000 background to load: at every limit it either cannot start,
// or says that memory ran out (naming the picture it was loading), or loads the pictures and
// goes on to say that there is no display (there is none here). Never a wrong format, never a
// signal; and some limit stops it on the background.
TEST(MemoryLimits, OutOfMemoryIsSaidAsSuchNamingThePicture) {
  TemporaryDirectory Directory;
  for (const std::string& File : PictureFiles) {
    std::filesystem::copy_file(DefaultPicturesDirectory() / File, Directory.Path() / File);
  }
  std::filesystem::remove(Directory.Path() / "pozadie.bmp");
  bmp::Write24(Directory.Path() / "pozadie.bmp", PlacePattern(4000, 3000));
  const std::string NoDisplay =
      "Cannot open the game window: no display is available (DISPLAY is not set)\n";
  const std::string OnBackground = "Not enough memory to load \"pozadie.bmp\"\n";
  int StoppedOnBackground = 0;
  int Loaded = 0;
  for (int Megabytes = 20; Megabytes <= 400; Megabytes += 10) {
    LaunchOptions Options;
    Options.Arguments = {"sh", "-c",
                         "ulimit -v " + std::to_string(Megabytes * 1024) + " && exec \"$0\"",
                         GameExecutable().string()};
    Options.WorkingDirectory = Directory.Path();
    Options.OutputFile = Directory.Path() / "output";
    Options.Environment = {{"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"SDL_VIDEODRIVER", std::nullopt}};
    const ExitStatus Status = RunToEnd(Options, Patience);
    const std::string Said = ReadText(Options.OutputFile);
    SCOPED_TRACE(std::to_string(Megabytes) + " MB: " + Status.Describe() + ", said: " + Said);
    ASSERT_TRUE(Status.Exited);
    if (Status.Code == 127) {
      continue;  // too little for the dynamic loader: the game never started
    }
    ASSERT_EQ(Status.Code, 1);
    EXPECT_EQ(Said.find("Wrong image format"), std::string::npos);
    EXPECT_EQ(Said.find("bad_alloc"), std::string::npos);
    const bool Named = Said.rfind("Not enough memory to load \"", 0) == 0;
    EXPECT_TRUE(Said == NoDisplay || Said == "Not enough memory\n" || Named);
    StoppedOnBackground += Said == OnBackground ? 1 : 0;
    Loaded += Said == NoDisplay ? 1 : 0;
  }
  EXPECT_GT(StoppedOnBackground, 0) << "no limit stopped the game on the background";
  EXPECT_GT(Loaded, 0) << "no limit let the game load its pictures";
}

// --- The display lost --------------------------------------------------------------------------

// How the display goes: its server killed or asked to end, or a connection closed by the
// server as xkill does: that of the window on top (the box, when one is up), or the game's.
enum class Loss { ServerKilled, ServerTerminated, ClientKilled, GameClientKilled };

// When: while the game plays with an arrow held; with GRATULUJEM up (the box's own connection
// is the one killed then: the box goes as if dismissed, and the game ends with 0); or while the
// game closes after SIGTERM, with the windows still there (a test hook holds the game at that
// point), or with the server killed 0 to 30 ms after the signal, wherever the game then is.
enum class Moment { Playing, GratulujemUp, ErrorBoxUp, Closing, ClosingRace };

struct DisplayLossCase {
  const char* Name;
  Loss How;
  Moment When;
};

// Each case is played this many times: a fault that hangs one game in three passes all twelve
// one time in a hundred and thirty.
constexpr int LossRepeats = 12;

// No WindowTest here: its connections to the display would die with it.
class DisplayLoss : public ::testing::TestWithParam<DisplayLossCase> {
 protected:
  // One game from its start to its end with the display lost on the way; "" when it ended
  // as it must, else what went wrong.
  std::string PlayOnce(int Repeat) {
    const DisplayLossCase& Case = GetParam();
    TemporaryDirectory Directory;
    if (Case.When == Moment::GratulujemUp) {
      GamePictures{bmp::Image(Playfield.Width, Playfield.Height, PlainBackground),
                   Sprite(600, 560, FigureColour), Sprite(399, 199, KeyColour)}
          .WriteTo(Directory.Path());
    } else {
      for (const std::string& File : PictureFiles) {
        if (Case.When != Moment::ErrorBoxUp || File != "fimbo.bmp") {
          std::filesystem::copy_file(DefaultPicturesDirectory() / File, Directory.Path() / File);
        }
      }
    }
    VirtualDisplay Display{1600, 1000};
    const std::filesystem::path Output = Directory.Path() / "output";
    LaunchOptions Options;
    Options.Arguments = {GameExecutable().string()};
    Options.WorkingDirectory = Directory.Path();
    Options.OutputFile = Output;
    Options.Environment = {{"DISPLAY", Display.Name()}, {"SDL_VIDEODRIVER", std::nullopt}};
    if (Case.When == Moment::Closing) {
      Options.Environment.emplace_back("FIMBO_TEST_PAUSE_BEFORE_WINDOWS_GO", "300");
    }
#ifdef FIMBO_LSAN_SUPPRESSIONS
    if (std::getenv("LSAN_OPTIONS") == nullptr) {
      Options.Environment.emplace_back("LSAN_OPTIONS", "suppressions=" FIMBO_LSAN_SUPPRESSIONS);
    }
#endif
    ChildProcess Game(Options);
    std::optional<WindowId> Target;
    {
      XConnection X{Display.Name()};
      const bool BoxUp = Case.When == Moment::GratulujemUp || Case.When == Moment::ErrorBoxUp;
      const std::string Title = BoxUp ? MessageBoxTitle : Caption;
      if (!WaitUntil([&] {
            for (const WindowId Window : X.TopLevelWindows()) {
              const auto State = X.StateOf(Window);
              if (State && State->Viewable && X.Utf8NameOf(Window) == Title) {
                Target = Window;
                return true;
              }
            }
            return Game.WaitForExit(0ms).has_value();
          }) ||
          !Target) {
        return "no window appeared; the game wrote: " + ReadText(Output);
      }
      if (Case.How == Loss::GameClientKilled) {
        Target.reset();
        for (const WindowId Window : X.TopLevelWindows()) {
          if (X.Utf8NameOf(Window) == Caption) {
            Target = Window;
          }
        }
        if (!Target) {
          return "the game's window is not there";
        }
      }
      if (Case.When == Moment::Playing) {
        LaunchOptions Hold;
        Hold.Arguments = {"xdotool", "keydown", "Right"};
        Hold.Environment = {{"DISPLAY", Display.Name()}};
        RunToEnd(Hold, Patience);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + 17 * Repeat));
      }
      if (Case.When == Moment::Closing || Case.When == Moment::ClosingRace) {
        kill(Game.Pid(), SIGTERM);
      }
      if (Case.When == Moment::Closing &&
          !WaitUntil([&] { return ReadText(Output).find("test hook") != std::string::npos; })) {
        return "the game did not reach its closing; it wrote: " + ReadText(Output);
      }
      if (Case.When == Moment::ClosingRace) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Repeat * 30 / (LossRepeats - 1)));
      }
      if (Case.How == Loss::ClientKilled || Case.How == Loss::GameClientKilled) {
        X.KillClient(*Target);
      }
    }  // the test's own connection closes here, while the server is there
    if (Case.How == Loss::ServerKilled) {
      Display.Signal(SIGKILL);
    } else if (Case.How == Loss::ServerTerminated) {
      Display.Signal(SIGTERM);
    }
    const auto Status = Game.WaitForExit(5s);
    const std::string Wrote = ReadText(Output);
    if (!Status) {
      Game.Kill();
      return "the game did not end within 5 s; it wrote: " + Wrote;
    }
    // Closing can finish before the display goes: that is the window's normal end.
    const bool MayHaveClosed = Case.When == Moment::ClosingRace;
    const bool BoxGone = Case.When == Moment::GratulujemUp && Case.How == Loss::ClientKilled;
    if (BoxGone ? !Status->IsExitCode(0)
                : !Status->IsExitCode(1) && !(MayHaveClosed && Status->IsExitCode(0))) {
      return "the game ended with " + Status->Describe() + "; it wrote: " + Wrote;
    }
    const std::string Line = "Lost the connection to the display \"" + Display.Name() + "\"\n";
    const auto First = Wrote.find(Line);
    if (Status->IsExitCode(1) &&
        (First == std::string::npos || Wrote.find(Line, First + 1) != std::string::npos)) {
      return "the game did not say once that the display was lost; it wrote: " + Wrote;
    }
    for (const char* Complaint : {"free()", "double free", "corrupted", "Sanitizer",
                                  "runtime error", "X connection to", "XIO"}) {
      if (Wrote.find(Complaint) != std::string::npos) {
        return std::string("the game wrote \"") + Complaint + "\": " + Wrote;
      }
    }
    return "";
  }
};

TEST_P(DisplayLoss, EndsTheGameAtOnceWithExitCode1AndOneLine) {
  for (int Repeat = 0; Repeat < LossRepeats; ++Repeat) {
    const std::string Fault = PlayOnce(Repeat);
    ASSERT_EQ(Fault, "") << "game " << Repeat + 1 << " of " << LossRepeats;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayLoss,
    ::testing::Values(
        DisplayLossCase{"ServerKilledWhilePlaying", Loss::ServerKilled, Moment::Playing},
        DisplayLossCase{"ServerTerminatedWhilePlaying", Loss::ServerTerminated, Moment::Playing},
        DisplayLossCase{"ClientKilledWhilePlaying", Loss::ClientKilled, Moment::Playing},
        DisplayLossCase{"ServerKilledWithGratulujemUp", Loss::ServerKilled, Moment::GratulujemUp},
        DisplayLossCase{"ServerTerminatedWithGratulujemUp", Loss::ServerTerminated,
                        Moment::GratulujemUp},
        DisplayLossCase{"BoxClientKilledWithGratulujemUp", Loss::ClientKilled,
                        Moment::GratulujemUp},
        DisplayLossCase{"GameClientKilledWithGratulujemUp", Loss::GameClientKilled,
                        Moment::GratulujemUp},
        DisplayLossCase{"ServerKilledWithTheErrorBoxUp", Loss::ServerKilled, Moment::ErrorBoxUp},
        DisplayLossCase{"ServerKilledWhileClosing", Loss::ServerKilled, Moment::Closing},
        DisplayLossCase{"ServerTerminatedWhileClosing", Loss::ServerTerminated, Moment::Closing},
        DisplayLossCase{"ClientKilledWhileClosing", Loss::ClientKilled, Moment::Closing},
        DisplayLossCase{"ServerKilledSoonAfterSigterm", Loss::ServerKilled, Moment::ClosingRace}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- No display ----------------------------------------------------------------------------------

struct NoDisplayCase {
  const char* Name;
  std::vector<std::pair<std::string, std::optional<std::string>>> Environment;
  const char* Message;
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

// Said in one line on standard error (SDL's own probes say nothing), exit code 1, and never
// a game run unseen on a driver that draws nowhere.
TEST_P(NoDisplay, SaysWhyInOneLineAndEndsWithExitCode1) {
  TemporaryDirectory Directory;
  for (const std::string& File : PictureFiles) {
    std::filesystem::copy_file(DefaultPicturesDirectory() / File, Directory.Path() / File);
  }
  LaunchOptions Options;
  Options.Arguments = {GameExecutable().string()};
  Options.WorkingDirectory = Directory.Path();
  Options.OutputFile = Directory.Path() / "output";
  Options.Environment = {{"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"XDG_RUNTIME_DIR", std::nullopt},
                         {"SDL_VIDEODRIVER", std::nullopt}};
  for (const auto& Change : GetParam().Environment) {
    Options.Environment.push_back(Change);
  }
  const ExitStatus Status = RunToEnd(Options, Patience);
  EXPECT_TRUE(Status.IsExitCode(1)) << Status.Describe();
  EXPECT_EQ(ReadText(Options.OutputFile), std::string(GetParam().Message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplay,
    ::testing::Values(
        NoDisplayCase{"DisplayNotSet",
                      {},
                      "Cannot open the game window: no display is available (DISPLAY is not set)"},
        NoDisplayCase{"EmptyVideoDriver",
                      {{"SDL_VIDEODRIVER", ""}},
                      "Cannot open the game window: no display is available (DISPLAY is not set)"},
        NoDisplayCase{"DisplayUnreachable",
                      {{"DISPLAY", ":4711"}},
                      "Cannot open the game window: cannot connect to the display \":4711\""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- Stop signals with the display stuck -------------------------------------------------------

// A display that takes connections and never answers them, as a stalled ssh -X or a frozen
// server does: a socket listening on 127.0.0.1, port 6000 + N, that nobody reads.
class SilentDisplay {
 public:
  SilentDisplay() : FSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (FSocket < 0) {
      throw std::runtime_error("cannot make a socket");
    }
    for (int Number = 300; Number < 1000; ++Number) {
      sockaddr_in Address{};
      Address.sin_family = AF_INET;
      Address.sin_port = htons(static_cast<std::uint16_t>(6000 + Number));
      Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(FSocket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0) {
        if (listen(FSocket, 16) != 0) {
          break;
        }
        FName = "127.0.0.1:" + std::to_string(Number);
        return;
      }
    }
    close(FSocket);
    throw std::runtime_error("no port for a silent display");
  }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;
  ~SilentDisplay() { close(FSocket); }
  [[nodiscard]] const std::string& Name() const { return FName; }

 private:
  int FSocket;
  std::string FName;
};

// How the display is stuck when the signal comes: a socket that never answers; the server
// stopped (SIGSTOP) before the game starts, while it plays, or with a box up; or the
// authority file endless (XAUTHORITY=/dev/zero, which libXau reads for ever).
enum class Stuck {
  Silent,
  StoppedBeforeStart,
  StoppedWhilePlaying,
  StoppedWithGratulujemUp,
  StoppedWithTheErrorBoxUp,
  EndlessAuthority
};

struct StuckCase {
  const char* Name;
  Stuck How;
  int ExitCode;  // the code of the way the game was going: closing 0, after an error 1
};

const std::array<StuckCase, 6> StuckCases{{
    {"Silent", Stuck::Silent, 0},
    {"StoppedBeforeStart", Stuck::StoppedBeforeStart, 0},
    {"StoppedWhilePlaying", Stuck::StoppedWhilePlaying, 0},
    {"StoppedWithGratulujemUp", Stuck::StoppedWithGratulujemUp, 0},
    {"StoppedWithTheErrorBoxUp", Stuck::StoppedWithTheErrorBoxUp, 1},
    {"EndlessAuthority", Stuck::EndlessAuthority, 0},
}};

// Each case and signal is played this many times.
constexpr int StuckRepeats = 4;
// What a player may wait after Ctrl+C, however the display is stuck.
constexpr auto StopWithin = 1s;

// Sends SIGCONT to a stopped server when it goes, so that it can end as asked.
class ResumeWhenDone {
 public:
  explicit ResumeWhenDone(VirtualDisplay* Server) : FServer(Server) {}
  ResumeWhenDone(const ResumeWhenDone&) = delete;
  ResumeWhenDone& operator=(const ResumeWhenDone&) = delete;
  ~ResumeWhenDone() {
    if (FServer != nullptr) {
      FServer->Signal(SIGCONT);
    }
  }

 private:
  VirtualDisplay* FServer;
};

// No WindowTest here: its connections to the display would stick with it.
class StuckDisplay : public ::testing::TestWithParam<std::tuple<StuckCase, StopSignal>> {
 protected:
  // One game from its start to the signal's end of it; "" when it ended as it must.
  static std::string PlayOnce(const StuckCase& Case, int Signal) {
    TemporaryDirectory Directory;
    if (Case.How == Stuck::StoppedWithGratulujemUp) {
      GamePictures{bmp::Image(Playfield.Width, Playfield.Height, PlainBackground),
                   Sprite(600, 560, FigureColour), Sprite(399, 199, KeyColour)}
          .WriteTo(Directory.Path());
    } else {
      for (const std::string& File : PictureFiles) {
        if (Case.How != Stuck::StoppedWithTheErrorBoxUp || File != "fimbo.bmp") {
          std::filesystem::copy_file(DefaultPicturesDirectory() / File, Directory.Path() / File);
        }
      }
    }
    std::optional<SilentDisplay> Silent;
    std::optional<VirtualDisplay> Server;
    if (Case.How == Stuck::Silent) {
      Silent.emplace();
    } else {
      Server.emplace(1600, 1000);
    }
    const ResumeWhenDone Resume(Server ? &*Server : nullptr);
    const std::string DisplayName = Silent ? Silent->Name() : Server->Name();
    if (Case.How == Stuck::StoppedBeforeStart) {
      Server->Signal(SIGSTOP);
    }
    const std::filesystem::path Output = Directory.Path() / "output";
    LaunchOptions Options;
    Options.Arguments = {GameExecutable().string()};
    Options.WorkingDirectory = Directory.Path();
    Options.OutputFile = Output;
    Options.Environment = {{"DISPLAY", DisplayName},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"SDL_VIDEODRIVER", std::nullopt}};
    if (Case.How == Stuck::EndlessAuthority) {
      Options.Environment.emplace_back("XAUTHORITY", "/dev/zero");
    }
#ifdef FIMBO_LSAN_SUPPRESSIONS
    if (std::getenv("LSAN_OPTIONS") == nullptr) {
      Options.Environment.emplace_back("LSAN_OPTIONS", "suppressions=" FIMBO_LSAN_SUPPRESSIONS);
    }
#endif
    ChildProcess Game(Options);
    const bool StopsLater = Case.How == Stuck::StoppedWhilePlaying ||
                            Case.How == Stuck::StoppedWithGratulujemUp ||
                            Case.How == Stuck::StoppedWithTheErrorBoxUp;
    if (StopsLater) {
      const std::string Title = Case.How == Stuck::StoppedWhilePlaying ? Caption : MessageBoxTitle;
      XConnection X{DisplayName};
      const bool Shown = WaitUntil([&] {
        for (const WindowId Window : X.TopLevelWindows()) {
          const auto State = X.StateOf(Window);
          if (State && State->Viewable && X.Utf8NameOf(Window) == Title) {
            return true;
          }
        }
        return Game.WaitForExit(0ms).has_value();
      });
      if (!Shown || Game.WaitForExit(0ms)) {
        return "no window appeared; the game wrote: " + ReadText(Output);
      }
    }  // the test's own connection closes here, while the server still answers
    if (StopsLater) {
      Server->Signal(SIGSTOP);
    }
    // Time to get stuck: a frame or two is sent to the stopped server, and its answer awaited.
    std::this_thread::sleep_for(300ms);
    if (const auto Early = Game.WaitForExit(0ms)) {
      return "the game ended before the signal with " + Early->Describe() +
             "; it wrote: " + ReadText(Output);
    }
    const auto Sent = std::chrono::steady_clock::now();
    kill(Game.Pid(), Signal);
    const auto Status = Game.WaitForExit(5s);
    const auto Took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - Sent);
    if (!Status) {
      Game.Kill();
      return "the game did not end within 5 s of the signal; it wrote: " + ReadText(Output);
    }
    if (!Status->IsExitCode(Case.ExitCode)) {
      return "the game ended with " + Status->Describe() + "; it wrote: " + ReadText(Output);
    }
    if (Took > StopWithin) {
      return "the game took " + std::to_string(Took.count()) + " ms to end";
    }
    return "";
  }
};

// Where the event loop is free, as closing does; where a call to the stuck display holds the
// game, from outside that call, with the code of the way the game was going.
TEST_P(StuckDisplay, StopSignalsEndTheGameWithinOneSecond) {
  const auto& [Case, Signal] = GetParam();
  for (int Repeat = 0; Repeat < StuckRepeats; ++Repeat) {
    const std::string Fault = PlayOnce(Case, Signal.Number);
    ASSERT_EQ(Fault, "") << "game " << Repeat + 1 << " of " << StuckRepeats;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StuckDisplay,
                         ::testing::Combine(::testing::ValuesIn(StuckCases),
                                            ::testing::ValuesIn(AllStopSignals)),
                         [](const auto& Info) {
                           return std::string(std::get<0>(Info.param).Name) +
                                  std::get<1>(Info.param).Name;
                         });

// A display that does not answer is said after a few seconds, and the game goes on waiting
// (a stalled link may yet come back) until a stop signal ends it.
TEST(SilentDisplayTest, IsSaidAfterAFewSecondsAndCtrlCStillEndsTheGame) {
  const TemporaryDirectory Directory;
  const SilentDisplay Silent;
  const std::filesystem::path Output = Directory.Path() / "output";
  LaunchOptions Options;
  Options.Arguments = {GameExecutable().string()};
  Options.WorkingDirectory = Directory.Path();
  Options.OutputFile = Output;
  Options.Environment = {{"DISPLAY", Silent.Name()},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_VIDEODRIVER", std::nullopt}};
  ChildProcess Game(Options);
  const std::string Line =
      "The display \"" + Silent.Name() + "\" does not answer; still waiting (Ctrl+C to stop)\n";
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(ReadText(Output), "") << "said too soon";
  EXPECT_TRUE(WaitUntil([&] { return ReadText(Output) == Line; }, 10s)) << ReadText(Output);
  ASSERT_FALSE(Game.WaitForExit(0ms).has_value()) << "the game gave up waiting";
  kill(Game.Pid(), SIGINT);
  const auto Status = Game.WaitForExit(StopWithin);
  ASSERT_TRUE(Status.has_value()) << "Ctrl+C did not end the game within 1 s";
  EXPECT_TRUE(Status->IsExitCode(0)) << Status->Describe();
  EXPECT_EQ(ReadText(Output), Line);
}

// --- Stop signals at the start
// --------------------------------------------------------------------

// Signals from the start on: never a game killed by the signal, always the end of closing. The
// game's own code runs only once the dynamic loader has mapped its libraries (milliseconds:
// Debian's SDL2 brings some fifty), and until then a signal does what the system does by
// default, whatever the game; so the first delays are sent to a game started with the stop
// signals held back (blocked), as a starting process may leave them, which the game must take
// from its first instruction on. The later ones meet its start, its connecting and its window.
TEST(EarlyStopSignals, EndTheGameAsClosingDoesAndNeverKillIt) {
  const VirtualDisplay Display{1600, 1000};
  const TemporaryDirectory Directory;  // no pictures: the game's own
  struct Moment {
    int Milliseconds;
    bool HeldBack;
    int Runs;
  };
  for (const Moment When : {Moment{0, true, 10}, Moment{1, true, 10}, Moment{2, true, 10},
                            Moment{5, true, 10}, Moment{10, true, 10}, Moment{100, false, 5},
                            Moment{200, false, 5}, Moment{400, false, 5}}) {
    for (int Run = 0; Run < When.Runs; ++Run) {
      LaunchOptions Options;
      Options.Arguments = {GameExecutable().string()};
      Options.WorkingDirectory = Directory.Path();
      Options.OutputFile = Directory.Path() / "output";
      Options.Environment = {{"DISPLAY", Display.Name()},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt}};
      if (When.HeldBack) {
        Options.BlockedSignals = {SIGTERM, SIGINT, SIGHUP};
      }
      ChildProcess Game(Options);
      std::this_thread::sleep_for(std::chrono::milliseconds(When.Milliseconds));
      kill(Game.Pid(), SIGTERM);
      const auto Status = Game.WaitForExit(Patience);
      ASSERT_TRUE(Status.has_value()) << When.Milliseconds << " ms: the game did not end";
      EXPECT_TRUE(Status->IsExitCode(0))
          << When.Milliseconds << " ms, run " << Run + 1 << ": " << Status->Describe() << "; "
          << ReadText(Options.OutputFile);
    }
  }
}

// Started by nohup, which has it ignore SIGHUP: a hang-up leaves the game playing.
TEST_F(WindowTest, NohupKeepsTheGameThroughAHangUp) {
  UseDefaultPictures();
  Wrapper = {"nohup"};
  StartGame();
  GameWindow();
  kill(Game->Pid(), SIGHUP);
  std::this_thread::sleep_for(StopWithin);
  ASSERT_FALSE(Exited()) << GameState();
  kill(Game->Pid(), SIGTERM);
  EXPECT_TRUE(WaitForExit().IsExitCode(0)) << GameState();
}

// --- The event wait's system calls ----------------------------------------------------------

// One system call of a trace: its name, and whether it found nothing to read (EAGAIN).
struct TracedCall {
  std::string Name;
  bool FoundNothing = false;
};

// The calls of strace's trace (its -o file) from From to To after its first line.
std::vector<TracedCall> TracedCallsBetween(const std::filesystem::path& Trace,
                                           std::chrono::milliseconds From,
                                           std::chrono::milliseconds To) {
  std::istringstream Lines(ReadText(Trace));
  std::vector<TracedCall> Calls;
  std::optional<double> First;
  for (std::string Line; std::getline(Lines, Line);) {
    std::istringstream Fields(Line);
    double Time = 0;
    std::string Call;
    if (!(Fields >> Time >> Call) || Call.find('(') == std::string::npos) {
      continue;
    }
    First = First.value_or(Time);
    const std::chrono::duration<double> Since(Time - *First);
    if (Since >= From && Since < To) {
      Calls.push_back({Call.substr(0, Call.find('(')), Line.find("EAGAIN") != std::string::npos});
    }
  }
  return Calls;
}

// While nothing comes from the display and no tick is due, the game sleeps: the event loop's
// only calls between two frames are its one wait and the frame's own (the write of the changed
// places and the wait for the server's answer). A wait that asked the connection on every
// wake-up, as SDL's own does, read it again and again, finding nothing.
TEST_F(WindowTest, BetweenTwoFramesTheGameOnlyWaitsAndPresents) {
  UseDefaultPictures();
  const std::filesystem::path Trace = Directory.Path() / "trace";
  // The main thread alone: the event loop's.
  Wrapper = {"strace", "-ttt", "-o", Trace.string()};
  StartGame();
  std::this_thread::sleep_for(4s);
  const std::vector<pid_t> Traced = DescendantsOf(Game->Pid());
  ASSERT_EQ(Traced.size(), 1U) << GameState();
  kill(Traced.front(), SIGTERM);
  ASSERT_TRUE(WaitForExit().IsExitCode(0)) << GameState();

  // Well after the window is shown, and before the stop.
  const std::vector<TracedCall> Calls = TracedCallsBetween(Trace, 2s, 3500ms);
  std::vector<std::vector<TracedCall>> BetweenFrames(1);
  for (const TracedCall& Call : Calls) {
    if (Call.Name == "writev") {
      BetweenFrames.emplace_back();
    } else {
      BetweenFrames.back().push_back(Call);
    }
  }
  // Whole intervals only: the first and the last are cut by the trace's window and the stop.
  ASSERT_GE(BetweenFrames.size(), 12U) << "frames in 1.5 s of play";
  for (std::size_t I = 1; I + 1 < BetweenFrames.size(); ++I) {
    int Polls = 0;
    int EmptyReads = 0;
    for (const TracedCall& Call : BetweenFrames[I]) {
      Polls += Call.Name == "poll" ? 1 : 0;
      EmptyReads += Call.FoundNothing ? 1 : 0;
      // The clock's patience timer and the look for a controller come now and then.
      EXPECT_TRUE(Call.Name == "poll" || Call.Name == "recvmsg" || Call.Name == "timer_settime" ||
                  Call.Name == "newfstatat")
          << Call.Name << " between frames " << I << " and " << I + 1;
    }
    // The answer's wait, the one sleep, the next write's wait for room.
    EXPECT_LE(Polls, 3) << "between frames " << I << " and " << I + 1;
    // Xlib's own look after the answer; nothing of the wait's.
    EXPECT_LE(EmptyReads, 2) << "between frames " << I << " and " << I + 1;
  }
}

// --- Writing that fails
// ---------------------------------------------------------------------------

// The two ends of a pipe whose reader has gone: writing to it fails with EPIPE (or SIGPIPE).
class PipeWithoutReader {
 public:
  PipeWithoutReader() {
    std::array<int, 2> Ends{};
    if (pipe2(Ends.data(), O_CLOEXEC) != 0) {
      throw std::runtime_error("cannot make a pipe");
    }
    close(Ends[0]);
    FWriteEnd = Ends[1];
  }
  PipeWithoutReader(const PipeWithoutReader&) = delete;
  PipeWithoutReader& operator=(const PipeWithoutReader&) = delete;
  ~PipeWithoutReader() { close(FWriteEnd); }
  [[nodiscard]] int WriteEnd() const { return FWriteEnd; }

 private:
  int FWriteEnd = -1;
};

// The error line cannot be written: the box still says it, and the game ends with 1.
TEST_F(WindowTest, AnErrorIsShownWhenStandardErrorIsAPipeWithoutReader) {
  UseDefaultPictures({"fimbo.bmp"});
  const PipeWithoutReader Closed;
  GameStandardError = Closed.WriteEnd();
  StartGame();
  const WindowId Box = MessageBox();
  EXPECT_TRUE(WaitForMessage("Unable to open file \"fimbo.bmp\""));
  DismissMessageBox(Box);
  EXPECT_TRUE(WaitForExit().IsExitCode(1)) << GameState();
}

TEST(WritingFails, StandardErrorAPipeWithoutReaderAndNoDisplayEndsWithExitCode1) {
  const TemporaryDirectory Directory;
  std::ofstream(Directory.Path() / "pozadie.bmp") << "not a picture\n";
  const PipeWithoutReader Closed;
  LaunchOptions Options;
  Options.Arguments = {GameExecutable().string()};
  Options.WorkingDirectory = Directory.Path();
  Options.StandardError = Closed.WriteEnd();
  Options.Environment = {{"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_VIDEODRIVER", std::nullopt}};
  const ExitStatus Status = RunToEnd(Options, Patience);
  EXPECT_TRUE(Status.IsExitCode(1)) << Status.Describe();
}

struct UnwritableAnswer {
  const char* Name;
  const char* Option;
  bool ToAPipe;        // a pipe without reader; else /dev/full
  const char* Reason;  // the system's, as the game says it
};

class UnwritableAnswers : public ::testing::TestWithParam<UnwritableAnswer> {};

// As the standard tools do: one line on standard error, a code that is not 0.
TEST_P(UnwritableAnswers, AreSaidInOneLineAndEndWithExitCode1) {
  const UnwritableAnswer& Case = GetParam();
  const TemporaryDirectory Directory;
  const PipeWithoutReader Closed;
  const int Full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(Full, 0);
  LaunchOptions Options;
  Options.Arguments = {GameExecutable().string(), Case.Option};
  Options.WorkingDirectory = Directory.Path();
  Options.OutputFile = Directory.Path() / "errors";
  Options.StandardOutput = Case.ToAPipe ? Closed.WriteEnd() : Full;
  const ExitStatus Status = RunToEnd(Options, Patience);
  close(Full);
  EXPECT_TRUE(Status.IsExitCode(1)) << Status.Describe();
  EXPECT_EQ(ReadText(Options.OutputFile),
            std::string("fimbo: cannot write to standard output: ") + Case.Reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableAnswers,
    ::testing::Values(
        UnwritableAnswer{"HelpToAFullDisk", "--help", false, "No space left on device"},
        UnwritableAnswer{"VersionToAFullDisk", "--version", false, "No space left on device"},
        UnwritableAnswer{"HelpToAPipeWithoutReader", "--help", true, "Broken pipe"},
        UnwritableAnswer{"VersionToAPipeWithoutReader", "--version", true, "Broken pipe"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- What failed, where the display works
// ---------------------------------------------------------

struct DisplayWorksCase {
  const char* Name;
  std::vector<std::pair<std::string, std::optional<std::string>>> Environment;
  std::vector<std::string> Wrapper;
  bool Box;  // whether the error box comes: SDL shows it without its video
  const char* Message;
};

class DisplayWorks : public WindowTest, public ::testing::WithParamInterface<DisplayWorksCase> {};

// The reason is what failed, not a display that cannot be reached; one line on standard error.
TEST_P(DisplayWorks, WhatFailedIsSaidInOneLine) {
  const DisplayWorksCase& Case = GetParam();
  UseDefaultPictures();
  GameEnvironment = Case.Environment;
  Wrapper = Case.Wrapper;
  StartGame();
  if (Case.Box) {
    const WindowId Box = MessageBox();
    EXPECT_TRUE(WaitForMessage(Case.Message)) << "the box does not say " << Case.Message;
    DismissMessageBox(Box);
  }
  EXPECT_TRUE(WaitForExit().IsExitCode(1)) << GameState();
  EXPECT_EQ(GameOutput(), std::string(Case.Message) + "\n");
  EXPECT_FALSE(FindGameWindow().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayWorks,
    ::testing::Values(DisplayWorksCase{"NoSuchVideoDriver",
                                       {{"SDL_VIDEODRIVER", "bogus"}},
                                       {},
                                       true,
                                       "Cannot open the game window: the video driver \"bogus\" "
                                       "(SDL_VIDEODRIVER) does not start: bogus not available"},
                      DisplayWorksCase{"WaylandWithoutAWaylandDisplay",
                                       {{"SDL_VIDEODRIVER", "wayland"},
                                        {"WAYLAND_DISPLAY", std::nullopt},
                                        {"XDG_RUNTIME_DIR", "/nonexistent"}},
                                       {},
                                       true,
                                       "Cannot open the game window: the video driver \"wayland\" "
                                       "(SDL_VIDEODRIVER) does not start: wayland not available"},
                      DisplayWorksCase{
                          "FileDescriptorsRunOut",
                          {},
                          {"prlimit", "--nofile=4"},
                          false,
                          "Cannot open the game window: the program has run out of file "
                          "descriptors (ulimit -n)"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// An authority file of MIT-MAGIC-COOKIE-1 for every display (FamilyWild).
void WriteAuthority(const std::filesystem::path& Path, char Fill) {
  std::string Bytes;
  auto Field = [&Bytes](const std::string& Text) {
    Bytes += static_cast<char>(Text.size() >> 8U);
    Bytes += static_cast<char>(Text.size() & 0xFFU);
    Bytes += Text;
  };
  Bytes += "\xFF\xFF";
  Field("");
  Field("");
  Field("MIT-MAGIC-COOKIE-1");
  Field(std::string(16, Fill));
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// Xlib says why the server refused (once), then the game says what it could not do (once).
TEST(BadCookie, XlibsReasonAndTheGamesLineComeOnceEach) {
  const TemporaryDirectory Directory;
  WriteAuthority(Directory.Path() / "server", 'a');
  WriteAuthority(Directory.Path() / "game", 'b');
  const VirtualDisplay Display{1600, 1000, {"-auth", (Directory.Path() / "server").string()}};
  LaunchOptions Options;
  Options.Arguments = {GameExecutable().string()};
  Options.WorkingDirectory = Directory.Path();
  Options.OutputFile = Directory.Path() / "output";
  Options.Environment = {{"DISPLAY", Display.Name()},
                         {"XAUTHORITY", (Directory.Path() / "game").string()},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_VIDEODRIVER", std::nullopt}};
  const ExitStatus Status = RunToEnd(Options, Patience);
  EXPECT_TRUE(Status.IsExitCode(1)) << Status.Describe();
  const std::string Wrote = ReadText(Options.OutputFile);
  EXPECT_EQ(Wrote,
            "Invalid MIT-MAGIC-COOKIE-1 key\nCannot open the game window: cannot connect "
            "to the display \"" +
                Display.Name() + "\"\n");
}

// --- Pictures named as on Windows ---------------------------------------------------------------

// Archives from Windows often carry the names in upper case: the game plays them, as the
// Windows build does, not its own.
TEST_F(WindowTest, PlaysThePicturesNamedInAnotherCase) {
  const GamePictures Pictures{PlacePattern(Playfield.Width, Playfield.Height),
                              Sprite(FigureSize, FigureSize, FigureColour),
                              bmp::Image(KeyWidth, KeyHeight, KeyColour)};
  Pictures.WriteTo(Directory.Path());
  for (const auto& [Written, Renamed] :
       std::vector<std::pair<std::string, std::string>>{{"pozadie.bmp", "POZADIE.BMP"},
                                                        {"fimbo.bmp", "FIMBO.BMP"},
                                                        {"kluc0.bmp", "KLUC0.BMP"},
                                                        {"kluc1.bmp", "KLUC1.BMP"},
                                                        {"kluc2.bmp", "Kluc2.Bmp"},
                                                        {"kluc3.bmp", "KLUC3.bmp"}}) {
    std::filesystem::rename(Directory.Path() / Written, Directory.Path() / Renamed);
  }
  StartGame();
  const WindowId Window = GameWindow();
  const bmp::Image Expected = ClientArea(StartFrame(Pictures.Pozadie, Pictures.Fimbo),
                                         WindowPlace.Width, WindowPlace.Height);
  const int KeysReach = KeysLowestTop + KeyHeight + 1;
  const Differences Below = WaitForPixels(Window, Expected, {0, KeysReach, 800, 600 - KeysReach});
  EXPECT_EQ(Below.Count, 0) << Below.FirstFew;
}

}  // namespace
}  // namespace window_test
