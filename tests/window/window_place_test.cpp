// Where the window goes on screens of every size, and what resizing it does to the playfield.
#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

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

}  // namespace
}  // namespace window_test
