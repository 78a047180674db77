// Displays the game reaches and cannot use, said as they are: a screen of a depth SDL cannot
// draw on (8 and 30 bits) ends the game with exit code 1 and its depth named, never a black
// window; a display whose one output is switched off gives SDL's own reason, not "cannot
// connect".
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game_run.h"
#include "process.h"

namespace window_test {
namespace {

class UndrawableDepth : public testing::TestWithParam<int> {};

TEST_P(UndrawableDepth, EndsWithExitCode1NamingTheDepth) {
  const int Depth = GetParam();
  GameRun Run({1024, 768, Depth, false});
  Run.UseDefaultPictures();
  Run.Start();
  const std::string Said = "has a depth of " + std::to_string(Depth) + " bits";
  // The error box, where SDL can show one on that screen; the line on standard error always.
  const WindowId Box = Run.MessageBox();
  EXPECT_TRUE(Run.WaitForMessage("(SDL: Unknown window pixel format)")) << Run.State();
  EXPECT_NE(Run.DrawnTexts().Text().find(Said), std::string::npos) << Run.DrawnTexts().Text();
  Run.DismissMessageBox(Box);
  EXPECT_TRUE(Run.WaitForExit().IsExitCode(1)) << Run.State();
  const std::string Output = Run.Output();
  EXPECT_NE(Output.find(Said), std::string::npos) << Output;
  EXPECT_NE(Output.find("Unknown window pixel format"), std::string::npos) << Output;
}

INSTANTIATE_TEST_SUITE_P(Depths, UndrawableDepth, testing::Values(8, 30),
                         [](const auto& Info) { return std::to_string(Info.param) + "Bits"; });

TEST(OutputSwitchedOff, SaysSDLsReasonAndEndsWithExitCode1) {
  GameRun Run({1024, 768, 24, false});
  Run.UseDefaultPictures();
  // The server keeps its state while the test's connection holds it (and with -noreset).
  LaunchOptions Off;
  Off.Arguments = {"xrandr", "--output", "screen", "--off", "--fb", "1024x768"};
  Off.Environment = {{"DISPLAY", Run.DisplayName()}};
  ASSERT_TRUE(RunToEnd(Off, Patience).IsExitCode(0));
  Run.Start();
  EXPECT_TRUE(Run.WaitForExit().IsExitCode(1)) << Run.State();
  // The line first (a sanitizer's report may follow it).
  const std::string Output = Run.Output();
  EXPECT_EQ(Output.substr(0, Output.find('\n') + 1),
            "Cannot open the game window: SDL cannot use the display \"" + Run.DisplayName() +
                "\": No available displays\n")
      << Output;
}

}  // namespace
}  // namespace window_test
