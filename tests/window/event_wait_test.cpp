// The event loop between two frames, traced by strace: it sleeps in its one wait, and asks the
// display nothing it has no answer for.
#include <gtest/gtest.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, not C++
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "window_fixture.h"

namespace window_test {
namespace {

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

}  // namespace
}  // namespace window_test
