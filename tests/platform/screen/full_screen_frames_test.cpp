// A form's frames in full screen: the client area scaled onto the window's surface, centred on
// black, brought up to date by its changes alone, with the picture still drawn where it is
// kept; and back in the window, unscaled as before. SDL's dummy video: no display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "form_in_window.h"
#include "forms/forms.h"
#include "graphics/graphics.h"
#include "screen/frame_presenter.h"
#include "screen/scaled_frame.h"
#include "sdl/sdl_handles.h"
#include "surfaces.h"

namespace {

std::vector<std::uint32_t> Pixels(const SDL_Surface& Surface) {
  std::vector<std::uint32_t> Taken;
  for (int Y = 0; Y < Surface.h; ++Y) {
    const auto* Row = static_cast<const std::uint32_t*>(Surface.pixels) +
                      (static_cast<std::ptrdiff_t>(Y) * (Surface.pitch / 4));
    Taken.insert(Taken.end(), Row, Row + Surface.w);
  }
  return Taken;
}

class FullScreenFrames : public FormInWindow<> {
 protected:
  void SetUp() override {
    FormInWindow::SetUp();
    if (!HasFatalFailure()) {
      Paint(1);
    }
  }

  // Random rectangles of random colours on the playfield.
  void Paint(unsigned Seed) {
    std::mt19937 Random(Seed);
    for (int I = 0; I < 6; ++I) {
      const int X = static_cast<int>(Random() % FieldWidth);
      const int Y = static_cast<int>(Random() % FieldHeight);
      Field().Canvas.Brush.Color =
          RGBToColor(static_cast<std::uint8_t>(Random()), static_cast<std::uint8_t>(Random()),
                     static_cast<std::uint8_t>(Random()));
      Field().Canvas.FillRect(
          {X, Y, X + 1 + static_cast<int>(Random() % 3), Y + 1 + static_cast<int>(Random() % 3)});
    }
  }

  // What the screen must show: the client area composed whole, scaled whole, black around.
  std::vector<std::uint32_t> Expected(const SDL_Surface& Screen) {
    const SurfacePtr Client = MakeSurface(ClientWidth, ClientHeight, Screen.format->format);
    TFramePresenter Whole(static_cast<const TForm&>(*FForm));
    Whole.Compose(*Client);
    const TScaledFrame Scaled(ClientWidth, ClientHeight, Screen.w, Screen.h);
    std::vector<std::uint32_t> Shown(static_cast<std::size_t>(Screen.w) * Screen.h,
                                     SDL_MapRGB(Screen.format, 0, 0, 0));
    Scaled.Scale(static_cast<const std::uint32_t*>(Client->pixels), Client->pitch / 4, Shown.data(),
                 Screen.w, Scaled.Shown());
    return Shown;
  }
};

TEST_F(FullScreenFrames, ShowTheClientAreaScaledAndCentredOnBlackFrameAfterFrame) {
  TFramePresenter Presenter(*FForm);
  Presenter.Present(*FWindow);
  // Sharp (three times) and smooth (neither side a whole multiple) screens.
  for (const auto& [Width, Height] :
       {std::pair{3 * ClientWidth + 6, 3 * ClientHeight}, std::pair{40, 25}}) {
    SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
    Presenter.SetFullScreen(true);
    SDL_SetWindowSize(FWindow.get(), Width, Height);
    Presenter.Present(*FWindow);
    const SDL_Surface* Screen = SDL_GetWindowSurface(FWindow.get());
    ASSERT_NE(Screen, nullptr);
    ASSERT_EQ(Screen->w, Width);
    EXPECT_EQ(Pixels(*Screen), Expected(*Screen));
    for (unsigned Frame = 2; Frame < 12; ++Frame) {
      Paint(Frame);
      Presenter.Present(*FWindow);
      ASSERT_EQ(Pixels(*Screen), Expected(*Screen)) << "frame " << Frame;
    }
    // Back in the window: unscaled, the grey beside the playfield.
    Presenter.SetFullScreen(false);
    SDL_SetWindowSize(FWindow.get(), ClientWidth, ClientHeight);
    Paint(99);
    Presenter.Present(*FWindow);
    const SDL_Surface* Window = SDL_GetWindowSurface(FWindow.get());
    ASSERT_NE(Window, nullptr);
    const SurfacePtr Client = MakeSurface(ClientWidth, ClientHeight, Window->format->format);
    TFramePresenter Whole(static_cast<const TForm&>(*FForm));
    Whole.Compose(*Client);
    EXPECT_EQ(Pixels(*Window), Pixels(*Client));
  }
}

// The window may keep its size on entering (a screen of the client area's own size): the
// whole window is still shown anew.
TEST_F(FullScreenFrames, AScreenOfTheWindowsOwnSizeIsShownWholeOnEntering) {
  TFramePresenter Presenter(*FForm);
  Presenter.Present(*FWindow);
  Presenter.SetFullScreen(true);
  Paint(7);
  Presenter.Present(*FWindow);
  const SDL_Surface* Screen = SDL_GetWindowSurface(FWindow.get());
  ASSERT_NE(Screen, nullptr);
  EXPECT_EQ(Pixels(*Screen), Expected(*Screen));
}

}  // namespace
