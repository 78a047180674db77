// A window's presenter keeps the playfield's picture in the window's surface, where the canvas
// then draws, and gives it back before SDL frees that surface: when the window's size changes
// (watched as SDL queues the event, or found by the size where window events are ignored), and
// when the presenter goes before its window. SDL's dummy video: windows and their surfaces in
// memory, no display. Run under the sanitizers, a surface read after SDL freed it fails here.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "form_in_window.h"
#include "forms/forms.h"
#include "graphics/graphics.h"
#include "screen/frame_presenter.h"
#include "sdl/sdl_handles.h"
#include "support/case_names.h"

namespace {

// Whether Pixels points into Surface's pixels.
bool Inside(const TPixel* Pixels, const SDL_Surface& Surface) {
  const auto* Start = static_cast<const std::uint8_t*>(Surface.pixels);
  const auto* At = static_cast<const std::uint8_t*>(static_cast<const void*>(Pixels));
  return At >= Start && At < Start + (static_cast<std::ptrdiff_t>(Surface.h) * Surface.pitch);
}

TColor SurfaceColorAt(const SDL_Surface& Surface, int X, int Y) {
  Uint8 R = 0;
  Uint8 G = 0;
  Uint8 B = 0;
  const Uint32 Pixel = static_cast<const Uint32*>(
      Surface.pixels)[(static_cast<std::ptrdiff_t>(Y) * (Surface.pitch / 4)) + X];
  SDL_GetRGB(Pixel, Surface.format, &R, &G, &B);
  return RGBToColor(R, G, B);
}

struct TResizeCase {
  const char* Name;
  // Window events ignored: SDL then queues none, and no watch sees the change of size.
  bool WindowEventsIgnored;
};

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

class PictureInSurface : public FormInWindow<testing::TestWithParam<TResizeCase>> {
 protected:
  void SetUp() override {
    FormInWindow::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    for (int Y = 0; Y < FieldHeight; ++Y) {
      for (int X = 0; X < FieldWidth; ++X) {
        Field().Canvas.SetPixel(
            X, Y,
            RGBToColor(static_cast<std::uint8_t>(X * 20), static_cast<std::uint8_t>(Y * 30), 77));
      }
    }
  }
};

TEST_P(PictureInSurface, LeavesTheSurfaceBeforeSDLFreesItAndComesIntoTheNewOne) {
  const std::vector<TColor> Colors = Field().Scanlines();
  {
    TFramePresenter Presenter(*FForm);
    Presenter.Present(*FWindow);
    const SDL_Surface* First = SDL_GetWindowSurface(FWindow.get());
    ASSERT_NE(First, nullptr);
    ASSERT_TRUE(Inside(Field().PlacedPixels(), *First)) << "kept in the window's surface";
    // The canvas draws on the surface itself.
    Field().Canvas.SetPixel(3, 2, RGBToColor(1, 2, 3));
    EXPECT_EQ(SurfaceColorAt(*First, 3, 2), RGBToColor(1, 2, 3));
    Field().Canvas.SetPixel(3, 2, Colors[(2 * FieldWidth) + 3]);

    if (GetParam().WindowEventsIgnored) {
      SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
    }
    SDL_SetWindowSize(FWindow.get(), FLayout.ClientWidth + 5, FLayout.ClientHeight + 4);
    if (!GetParam().WindowEventsIgnored) {
      EXPECT_EQ(Field().PlacedPixels(), nullptr) << "given back as SDL queued the change";
      EXPECT_EQ(Field().Scanlines(), Colors);
    }
    Presenter.Present(*FWindow);
    const SDL_Surface* Second = SDL_GetWindowSurface(FWindow.get());
    ASSERT_NE(Second, nullptr);
    ASSERT_EQ(Second->w, FLayout.ClientWidth + 5);
    EXPECT_EQ(Field().Scanlines(), Colors) << "the picture came through the change whole";
    ASSERT_TRUE(Inside(Field().PlacedPixels(), *Second)) << "kept in the new surface";
    EXPECT_EQ(SurfaceColorAt(*Second, 4, 5), Colors[(5 * FieldWidth) + 4]);
    EXPECT_EQ(SurfaceColorAt(*Second, FieldWidth + 2, 1), RGBToColor(240, 240, 240))
        << "the window's grey beside it";
    SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE);
  }
  // The presenter went first, as it does before its window: the picture is its own again.
  EXPECT_EQ(Field().PlacedPixels(), nullptr);
  FWindow.reset();
  EXPECT_EQ(Field().Scanlines(), Colors);
  Field().Canvas.SetPixel(0, 0, clWhite);
  EXPECT_EQ(Field().Canvas.Pixels(0, 0), clWhite);
}

INSTANTIATE_TEST_SUITE_P(Resizes, PictureInSurface,
                         testing::Values(TResizeCase{"Watched", false},
                                         TResizeCase{"WindowEventsIgnored", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Two image controls over each other: nothing is kept in the surface (the one drawn over would
// write into the other's pixels), and a picture kept goes back once they come to overlap.
TEST(PictureInSurfaceOverlap, OverlappingImagesKeepTheirPixels) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    TFormLayout Layout;
    Layout.ClientWidth = 12;
    Layout.ClientHeight = 9;
    Layout.Images = {{"Image1", 0, 0, 10, 8}, {"Image2", 20, 0, 3, 3}};
    TForm Form(&Layout);
    const WindowPtr Window(SDL_CreateWindow("test", 0, 0, 12, 9, SDL_WINDOW_HIDDEN));
    ASSERT_NE(Window, nullptr) << SDL_GetError();
    TImage& Large = Form.FindImage("Image1");
    TImage& Small = Form.FindImage("Image2");
    TFramePresenter Presenter(Form);
    Presenter.Present(*Window);
    EXPECT_NE(Large.Picture.PlacedPixels(), nullptr) << "the largest that lies inside";
    EXPECT_EQ(Small.Picture.PlacedPixels(), nullptr) << "outside the window: not kept";
    Small.Left = 2;
    Small.Top = 2;
    Small.Picture.Canvas.Brush.Color = RGBToColor(9, 9, 9);
    Small.Picture.Canvas.FillRect({0, 0, 3, 3});
    Presenter.Present(*Window);
    EXPECT_EQ(Large.Picture.PlacedPixels(), nullptr);
    EXPECT_EQ(Large.Picture.Canvas.Pixels(3, 3), clBlack) << "not drawn over by the other";
    const SDL_Surface* Screen = SDL_GetWindowSurface(Window.get());
    EXPECT_EQ(SurfaceColorAt(*Screen, 3, 3), RGBToColor(9, 9, 9)) << "shown over it";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
