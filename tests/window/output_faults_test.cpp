// Standard output or error that cannot be written: the game still says what it must.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/case_names.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

// --- Writing that fails -------------------------------------------------------------------------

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

}  // namespace
}  // namespace window_test
