#include "screen/window_placement.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

constexpr TScreenPoint Wanted{504, 111};
constexpr int Width = 801;
constexpr int Height = 601;

struct TCase {
  const char* Name;
  TScreenArea Usable;
  TWindowFrame Frame;
  TScreenPoint Expected;
};
using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

class WindowPlacement : public ::testing::TestWithParam<TCase> {};

TEST_P(WindowPlacement, KeepsTheWantedPlaceOrTheNearestThatFits) {
  const TCase& Case = GetParam();
  const TScreenPoint Place = PlaceWindow(Case.Usable, Wanted, Width, Height, Case.Frame);
  EXPECT_EQ(Place.X, Case.Expected.X);
  EXPECT_EQ(Place.Y, Case.Expected.Y);
}

constexpr TWindowFrame NoFrame{};
// A title bar of 30 and borders of 4, as a window manager draws them.
constexpr TWindowFrame Framed{4, 30, 4, 4};

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowPlacement,
    ::testing::Values(
        // 504 + 801 = 1305 and 111 + 601 = 712 fit.
        TCase{"FullHd", {0, 0, 1920, 1080}, NoFrame, {504, 111}},
        TCase{"FullHdWithPanelAndFrame", {0, 32, 1920, 1048}, Framed, {504, 111}},
        // Exactly fits: the right edge at 1305, the bottom at 712.
        TCase{"JustFits", {0, 0, 1305, 712}, NoFrame, {504, 111}},
        TCase{"OnePixelTooNarrow", {0, 0, 1304, 712}, NoFrame, {503, 111}},
        TCase{"Xga1024x768", {0, 0, 1024, 768}, NoFrame, {223, 111}},
        TCase{"Hd1280x720", {0, 0, 1280, 720}, NoFrame, {479, 111}},
        TCase{"Hd1280x720Framed", {0, 0, 1280, 720}, Framed, {475, 111}},
        // Windows at 150 % on 1920 x 1080 gives a program that is not DPI aware 1280 x 720,
        // less its task bar.
        TCase{"Scaled150WithTaskBar", {0, 0, 1280, 680}, Framed, {475, 75}},
        // A panel at the top: the window goes down below it.
        TCase{"PanelAtTheTop", {0, 200, 1920, 880}, NoFrame, {504, 200}},
        // A second display to the left of the main one, its usable area further on.
        TCase{"DisplayAtAnOffset", {-1024, 0, 1024, 768}, NoFrame, {-801, 111}},
        // Smaller than the window along one axis: centred along it, nearest along the other.
        TCase{"TooLow", {0, 0, 1920, 480}, NoFrame, {504, -60}},
        TCase{"TooNarrow", {0, 0, 640, 1080}, NoFrame, {-80, 111}},
        TCase{"SmallerBothWays", {0, 0, 640, 480}, Framed, {-80, -47}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
