// Stop signals (SIGTERM, SIGINT, SIGHUP): whenever they come, from the first instruction on,
// with a box up or the display stuck, they end the game as closing its window does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, not C++
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>

#include "support/case_names.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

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

// --- Stop signals at the start ----------------------------------------------------------------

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

}  // namespace
}  // namespace window_test
