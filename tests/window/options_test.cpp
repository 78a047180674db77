// The command line's options, answered before any window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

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

}  // namespace
}  // namespace window_test
