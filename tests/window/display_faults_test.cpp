// The display lost, missing, or refusing the game: what the game says and how it ends.
#include <gtest/gtest.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, not C++

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/case_names.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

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

// --- What failed, where the display works -------------------------------------------------------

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

}  // namespace
}  // namespace window_test
