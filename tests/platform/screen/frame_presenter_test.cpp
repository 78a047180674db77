// Frames composed on window surfaces of each pixel format: after random drawing, the surface
// brought up to date from what the pictures recorded equals one composed whole, and the
// rectangles to show cover every pixel that changed. No display: the surfaces are in memory.
#include "screen/frame_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "graphics/graphics.h"
#include "support/case_names.h"
#include "support/random_painter.h"
#include "surfaces.h"

namespace {

// The surface's pixels, row by row, without the padding at the ends of rows.
std::vector<std::uint8_t> Bytes(const SDL_Surface& Surface) {
  const auto RowBytes = static_cast<std::size_t>(Surface.w) * Surface.format->BytesPerPixel;
  std::vector<std::uint8_t> Result;
  for (int Y = 0; Y < Surface.h; ++Y) {
    // Rows begin Surface.pitch bytes apart, which may be more than their pixels take. Padding left
    // in the result could make two equal pictures compare as different.
    const auto* Row = static_cast<const std::uint8_t*>(Surface.pixels) +
                      static_cast<std::ptrdiff_t>(Y) * Surface.pitch;
    Result.insert(Result.end(), Row, Row + RowBytes);
  }
  return Result;
}

// Reads four bytes whatever the format, so it suits only surfaces of 32-bit pixels, as each case
// here has. X and Y must lie inside the surface; nothing checks them.
Uint32 PixelAt(const SDL_Surface& Surface, int X, int Y) {
  Uint32 Pixel = 0;
  std::memcpy(&Pixel,
              static_cast<const std::uint8_t*>(Surface.pixels) +
                  static_cast<std::ptrdiff_t>(Y) * Surface.pitch +
                  static_cast<std::ptrdiff_t>(X) * 4,
              sizeof(Pixel));
  return Pixel;
}

// One window to compose: its pixel format, its client area and the images in it, each given by
// left, top, width and height.
struct TPresenterCase {
  const char* Name;
  Uint32 Format;
  int ClientWidth;
  int ClientHeight;
  std::vector<TImageLayout> Images;
};

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

// In a client area of 23 by 15 this leaves a border on each side: one pixel at the left and top,
// two at the right and bottom.
const std::vector<TImageLayout> OneImage{{"Image1", 1, 1, 20, 12}};
// Covers columns -3 to 26 and rows -2 to 17, so a window of 21 by 14 shows no border and changes
// outside it must be clipped.
const std::vector<TImageLayout> PastTheEdges{{"Image1", -3, -2, 30, 20}};
// The first image ends at column 9 and the second begins at column 10: they touch without sharing
// a pixel.
const std::vector<TImageLayout> SideBySide{{"Image1", 0, 0, 10, 12}, {"Image2", 10, 2, 11, 10}};
// Both images cover columns 8 to 13 in rows 4 to 11, so a change in the lower one there must not
// come out on top of the other.
const std::vector<TImageLayout> Overlapping{{"Image1", 0, 0, 14, 12}, {"Image2", 8, 4, 12, 10}};

const std::array<TPresenterCase, 8> PresenterCases{{
    {"Xrgb", SDL_PIXELFORMAT_RGB888, 23, 15, OneImage},
    {"Argb", SDL_PIXELFORMAT_ARGB8888, 23, 15, OneImage},
    {"Xbgr", SDL_PIXELFORMAT_BGR888, 23, 15, OneImage},
    {"BlittedAbgr", SDL_PIXELFORMAT_ABGR8888, 23, 15, OneImage},
    {"BlittedBgra", SDL_PIXELFORMAT_BGRA8888, 23, 15, OneImage},
    {"XrgbPictureLargerThanTheWindow", SDL_PIXELFORMAT_RGB888, 21, 14, PastTheEdges},
    {"XbgrTwoImages", SDL_PIXELFORMAT_BGR888, 23, 15, SideBySide},
    {"XrgbOverlappingImages", SDL_PIXELFORMAT_RGB888, 23, 15, Overlapping},
}};

// Keeps one form and the pictures to draw on it. The presenter under test and the reference
// presenters of ComposedWhole all read this form.
class FramePresenter : public testing::TestWithParam<TPresenterCase> {
 protected:
  FramePresenter() {
    FLayout.ClientWidth = GetParam().ClientWidth;
    FLayout.ClientHeight = GetParam().ClientHeight;
    FLayout.Images = GetParam().Images;
    // The form is built from the layout, which therefore has to be filled in first.
    FForm = std::make_unique<TForm>(&FLayout);
    for (int I = 0; I < 3; ++I) {
      // Gives sprites of 3 by 4, 4 by 3 and 5 by 2 pixels.
      FSprites[static_cast<std::size_t>(I)].SetSize(3 + I, 4 - I);
      FPaint.Paint(FSprites[static_cast<std::size_t>(I)]);
      FSprites[static_cast<std::size_t>(I)].Transparent = true;
    }
    // As large as the largest image of the cases, 30 by 20, so drawing it at 0, 0 covers any of
    // the pictures entirely.
    FBackground.SetSize(30, 20);
    FPaint.Paint(FBackground);
  }

  // One step of drawing on one of the pictures, as a game frame draws: the background again,
  // sprites, fills, pixels; now and then the background itself changes.
  void DrawSomething() {
    const auto Images = FForm->Images();
    TCanvas& Canvas = Images[FPaint.AnyIndex(Images.size())]->Canvas();
    switch (FPaint.Between(0, 9)) {
      case 0:
      case 1:
      case 2:
        Canvas.Draw(0, 0, FBackground);
        return;
      case 3:
      case 4:
      case 5:
        // Positions reach past the picture's edges, so sprites are also drawn clipped or wholly
        // outside.
        Canvas.Draw(FPaint.Between(-4, 24), FPaint.Between(-4, 16),
                    FSprites[static_cast<std::size_t>(FPaint.Between(0, 2))]);
        return;
      case 6:
        Canvas.Brush.Color = FPaint.AnyColor();
        // The corners are picked independently: a rectangle may be empty, have its right edge left
        // of its left one, or stick out of the picture.
        Canvas.FillRect({FPaint.Between(-3, 20), FPaint.Between(-3, 12), FPaint.Between(-3, 25),
                         FPaint.Between(-3, 16)});
        return;
      case 7:
        Canvas.SetPixel(FPaint.Between(0, Canvas.Width() - 1),
                        FPaint.Between(0, Canvas.Height() - 1), FPaint.AnyColor());
        return;
      case 8:
        // No picture changes yet. The new pixel shows only after a later step draws the
        // background, which then must not pass for the one drawn before.
        FBackground.Canvas.SetPixel(FPaint.Between(0, 29), FPaint.Between(0, 19),
                                    FPaint.AnyColor());
        return;
      default:
        return;  // nothing drawn: the frame is unchanged
    }
  }

  // The frame as a surface composed whole shows it.
  std::vector<std::uint8_t> ComposedWhole() {
    // A new surface and a new presenter have no earlier frame to build on, so the result depends
    // on the form alone. This runs between the frames of the presenter under test and must not use
    // up the changes that one has still to read.
    const SurfacePtr Fresh =
        MakeSurface(FLayout.ClientWidth, FLayout.ClientHeight, GetParam().Format);
    TFramePresenter Presenter(*FForm);
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_TRUE(Presenter.Compose(*Fresh));
    return Bytes(*Fresh);
  }

  // Declared before the form that is given its address, so it is destroyed after it.
  TFormLayout FLayout;
  std::unique_ptr<TForm> FForm;
  std::array<TBitmap, 3> FSprites;
  TBitmap FBackground;
  test_support::RandomPainter FPaint{
      {clBlack, clWhite, RGBToColor(200, 10, 0), RGBToColor(0, 30, 200)}, 7};
};

TEST_P(FramePresenter, ShowsWhatAWholeCompositionShowsAndReportsEveryChangedPixel) {
  const SurfacePtr Screen =
      MakeSurface(FLayout.ClientWidth, FLayout.ClientHeight, GetParam().Format);
  TFramePresenter Presenter(*FForm);
  ASSERT_TRUE(Presenter.Compose(*Screen)) << "a new surface is shown whole";
  ASSERT_EQ(Bytes(*Screen), ComposedWhole());
  for (int Frame = 0; Frame < 300; ++Frame) {
    SCOPED_TRACE("frame " + std::to_string(Frame));
    // Up to four steps, drawn on any of the images, gather in one frame; with none, the frame must
    // come out unchanged.
    for (int Step = FPaint.Between(0, 4); Step > 0; --Step) {
      DrawSomething();
    }
    // Compose updates Screen in place, so the last frame has to be copied before the call.
    const SurfacePtr Before = MakeSurface(Screen->w, Screen->h, GetParam().Format);
    SDL_BlitSurface(Screen.get(), nullptr, Before.get(), nullptr);
    // About one frame in twenty, so that whole frames fall at random among partial ones.
    const bool AskedWhole = FPaint.Between(0, 19) == 0;
    if (AskedWhole) {
      Presenter.ShowWholeNext();
    }
    const bool Whole = Presenter.Compose(*Screen);
    ASSERT_EQ(Bytes(*Screen), ComposedWhole());
    // Checked one way only: Compose may also choose a whole frame without being asked.
    if (AskedWhole) {
      ASSERT_TRUE(Whole) << "the window asked for the whole window";
    }
    // A whole frame is shown entirely, so there are no rectangles to hold against the changed
    // pixels.
    if (Whole) {
      continue;
    }
    const std::vector<SDL_Rect>& Shown = Presenter.ChangedRects();
    for (int Y = 0; Y < Screen->h; ++Y) {
      for (int X = 0; X < Screen->w; ++X) {
        // Only changed pixels need covering. Rectangles may take in unchanged ones as well, which
        // costs some copying but leaves nothing stale on the screen.
        if (PixelAt(*Before, X, Y) == PixelAt(*Screen, X, Y)) {
          continue;
        }
        const SDL_Point Point{X, Y};
        bool Covered = false;
        for (const SDL_Rect& Rect : Shown) {
          Covered = Covered || SDL_PointInRect(&Point, &Rect) == SDL_TRUE;
        }
        ASSERT_TRUE(Covered) << "pixel " << X << ", " << Y << " changed but is not shown";
      }
    }
  }
}

// GoogleTest builds test names from these, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FramePresenter, testing::ValuesIn(PresenterCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FramePresenter, ASurfaceMadeAnewIsComposedWhole) {
  TFormLayout Layout;
  Layout.ClientWidth = 6;
  Layout.ClientHeight = 4;
  // Leaves a border of one pixel all round: 1 + 4 + 1 = 6 across and 1 + 2 + 1 = 4 down.
  Layout.Images = {{"Image1", 1, 1, 4, 2}};
  const TForm Form(&Layout);
  TFramePresenter Presenter(Form);
  const SurfacePtr First = MakeSurface(6, 4, SDL_PIXELFORMAT_RGB888);
  ASSERT_TRUE(Presenter.Compose(*First));
  // The same surface with nothing drawn in between: it still holds the last frame, so no whole
  // composition is due.
  ASSERT_FALSE(Presenter.Compose(*First));
  EXPECT_TRUE(Presenter.ChangedRects().empty()) << "nothing changed: nothing to show";
  // As SDL gives after a resize: a new surface, whose pixels are not the last frame's.
  const SurfacePtr Second = MakeSurface(6, 4, SDL_PIXELFORMAT_RGB888);
  // Size and format equal those of First, so neither can tell the presenter that the surface is
  // another one.
  EXPECT_TRUE(Presenter.Compose(*Second));
  // The mask drops the top byte, which carries no colour in this format. Pixel 0, 0 lies in the
  // border, and 1, 1 is the image's first pixel, never drawn on.
  EXPECT_EQ(PixelAt(*Second, 0, 0) & 0xFFFFFFU, 0xF0F0F0U) << "the window's grey";
  EXPECT_EQ(PixelAt(*Second, 1, 1) & 0xFFFFFFU, 0x000000U) << "the black picture";
}

}  // namespace
