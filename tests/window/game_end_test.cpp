// The two ends of a game: its window closed, and the last key caught.
#include <gtest/gtest.h>

#include <string>

#include "window_fixture.h"

namespace window_test {
namespace {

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

}  // namespace
}  // namespace window_test
