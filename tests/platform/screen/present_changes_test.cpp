// Random games on each platform's pixel layout: presenting only what changed leaves exactly the
// screen that presenting everything would, with sprites at rest, sprites overlapping and the
// figure below the floor; the canvas holds the colours a canvas drawing everything in full
// holds; and a frame in which nothing moved sends nothing. So too where the playfield's picture
// is kept in the surface, as a window's presenter keeps it. No display: the surfaces are in
// memory.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "graphics/graphics.h"
#include "graphics/rect.h"
#include "screen/frame_presenter.h"
#include "support/case_names.h"
#include "support/random_painter.h"
#include "surfaces.h"

namespace {

std::vector<std::uint32_t> PixelsOf(const SDL_Surface& Surface) {
  std::vector<std::uint32_t> Result(static_cast<std::size_t>(Surface.w) * Surface.h);
  for (int Y = 0; Y < Surface.h; ++Y) {
    std::memcpy(Result.data() + static_cast<std::ptrdiff_t>(Y) * Surface.w,
                static_cast<const std::uint8_t*>(Surface.pixels) +
                    static_cast<std::ptrdiff_t>(Y) * Surface.pitch,
                static_cast<std::size_t>(Surface.w) * 4);
  }
  return Result;
}

struct TPlatformCase {
  const char* Name;
  TPixelLayout Layout;
  Uint32 SurfaceFormat;
  TFramePresenter::TPictureHome Home = TFramePresenter::TPictureHome::Bitmap;
  // Whether the picture is then kept in the surface: where the surface takes it as it is.
  bool Kept = false;
};

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

// The window surfaces SDL gives: XRGB8888 on X11 and for a Windows DIB (bytes B, G, R,
// unused), XBGR8888 on the web (the canvas's bytes R, G, B); and a surface of the other layout,
// which takes the pictures through SDL's converting blit.
const std::array<TPlatformCase, 4> PlatformCases{{
    {"X11", TPixelLayout::Xrgb, SDL_PIXELFORMAT_XRGB8888},
    {"WindowsDib", TPixelLayout::Xrgb, SDL_PIXELFORMAT_XRGB8888},
    {"Web", TPixelLayout::Xbgr, SDL_PIXELFORMAT_XBGR8888},
    {"XrgbOnAnXbgrSurface", TPixelLayout::Xrgb, SDL_PIXELFORMAT_XBGR8888},
}};

constexpr auto InSurface = TFramePresenter::TPictureHome::Surface;
const std::array<TPlatformCase, 4> KeptCases{{
    {"X11", TPixelLayout::Xrgb, SDL_PIXELFORMAT_XRGB8888, InSurface, true},
    {"WindowsDib", TPixelLayout::Xrgb, SDL_PIXELFORMAT_XRGB8888, InSurface, true},
    {"Web", TPixelLayout::Xbgr, SDL_PIXELFORMAT_XBGR8888, InSurface, true},
    {"XrgbOnAnXbgrSurface", TPixelLayout::Xrgb, SDL_PIXELFORMAT_XBGR8888, InSurface, false},
}};

constexpr int FieldWidth = 44;
constexpr int FieldHeight = 34;
constexpr int Frames = 4;
constexpr int Keys = 6;

// The sprites' sizes: the game's (small beside the field), and pictures of a player's own that
// cover much of it: a large figure under small keys, large keys over a small figure, both.
struct TSizes {
  const char* Name;
  int FigureWidth;
  int FigureHeight;
  int KeyWidth;
  int KeyHeight;
};
constexpr std::array<TSizes, 4> SizeCases{{
    {"small sprites", 6, 9, 5, 4},
    {"a large figure", 26, 24, 5, 4},
    {"large keys", 6, 9, 30, 20},
    {"a large figure among large keys", 26, 24, 30, 20},
}};

// The field as a canvas that draws everything in full, in colours.
struct TPlainField {
  std::vector<TColor> Pixels = std::vector<TColor>(std::size_t{FieldWidth} * FieldHeight);

  void Draw(int X, int Y, const TBitmap& Source) {
    const std::vector<TColor> Colors = Source.Scanlines();
    for (int SY = 0; SY < Source.Height(); ++SY) {
      for (int SX = 0; SX < Source.Width(); ++SX) {
        const TColor Color =
            Colors[(static_cast<std::size_t>(SY) * static_cast<std::size_t>(Source.Width())) +
                   static_cast<std::size_t>(SX)];
        const int TX = X + SX;
        const int TY = Y + SY;
        if (TX < 0 || TY < 0 || TX >= FieldWidth || TY >= FieldHeight ||
            (Source.Transparent && Color == Source.TransparentColor)) {
          continue;
        }
        Pixels[(static_cast<std::size_t>(TY) * FieldWidth) + static_cast<std::size_t>(TX)] = Color;
      }
    }
  }
};

struct TSprite {
  int X = 0;
  int Y = 0;
  int Frame = 0;
};

class PresentChanges : public testing::TestWithParam<TPlatformCase> {
 protected:
  PresentChanges() {
    FLayout.ClientWidth = FieldWidth + 1;
    FLayout.ClientHeight = FieldHeight + 1;
    FLayout.Images = {{"Image1", 0, 0, FieldWidth, FieldHeight}};
    FForm = std::make_unique<TForm>(&FLayout);
    Field().SetPixelLayout(GetParam().Layout);
  }

  TBitmap& Field() { return FForm->FindImage("Image1").Picture; }

  // A sprite as the game's are: its top-left colour is its transparent one.
  void MakeSprite(TBitmap& Sprite, int Width, int Height) {
    FPaint.Paint(Sprite, Width, Height);
    Sprite.TransparentColor = Sprite.Canvas.Pixels(0, 0);
    Sprite.Transparent = true;
  }

  // Moves a sprite now and then (or leaves it at rest), and changes its frame now and then.
  void Step(TSprite& Sprite, int Lowest) {
    if (FPaint.Between(0, 2) != 0) {
      return;  // at rest
    }
    Sprite.X = std::clamp(Sprite.X + FPaint.Between(-3, 3), -FSizes.KeyWidth, FieldWidth);
    Sprite.Y = std::clamp(Sprite.Y + FPaint.Between(-3, 3), -6, Lowest);
    if (FPaint.Between(0, 1) == 0) {
      Sprite.Frame = FPaint.Between(0, Frames - 1);
    }
  }

  // One tick as the game draws it: the background, the figure, the keys over them; the canvas
  // is read now and then in the middle of the frame, as the game's rules may.
  void Tick(TPlainField& Plain) {
    FReadMidFrame = false;
    Field().Canvas.Draw(0, 0, FBackground);
    Plain.Draw(0, 0, FBackground);
    Step(FFigure, FieldHeight + 4);  // the figure may fall below the floor, out of sight
    Field().Canvas.Draw(FFigure.X, FFigure.Y, FFigureBitmap);
    Plain.Draw(FFigure.X, FFigure.Y, FFigureBitmap);
    for (TSprite& Key : FKeys) {
      Step(Key, FieldHeight - 2);
      const TBitmap& Frame = FKeyFrames[static_cast<std::size_t>(Key.Frame)];
      Field().Canvas.Draw(Key.X, Key.Y, Frame);
      Plain.Draw(Key.X, Key.Y, Frame);
      if (FPaint.Between(0, 9) == 0) {
        FReadMidFrame = true;
        const int X = FPaint.Between(0, FieldWidth - 1);
        const int Y = FPaint.Between(0, FieldHeight - 1);
        ASSERT_EQ(Field().Canvas.Pixels(X, Y),
                  Plain.Pixels[static_cast<std::size_t>(Y * FieldWidth + X)]);
      }
    }
  }

  bool Overlapping() const {
    std::vector<TRect> Places{
        {FFigure.X, FFigure.Y, FFigure.X + FSizes.FigureWidth, FFigure.Y + FSizes.FigureHeight}};
    for (const TSprite& Key : FKeys) {
      Places.push_back({Key.X, Key.Y, Key.X + FSizes.KeyWidth, Key.Y + FSizes.KeyHeight});
    }
    for (std::size_t I = 0; I < Places.size(); ++I) {
      for (std::size_t J = I + 1; J < Places.size(); ++J) {
        if (!IsEmpty(Intersection(Places[I], Places[J]))) {
          return true;
        }
      }
    }
    return false;
  }

  // The screen as presenting everything would leave it: a fresh surface composed whole.
  std::vector<std::uint32_t> ComposedWhole() {
    const SurfacePtr Fresh =
        MakeSurface(FLayout.ClientWidth, FLayout.ClientHeight, GetParam().SurfaceFormat);
    TFramePresenter Presenter(*FForm);
    EXPECT_TRUE(Presenter.Compose(*Fresh));
    return PixelsOf(*Fresh);
  }

  void Play(int Ticks) {
    MakeSprite(FBackground, FieldWidth, FieldHeight);
    FBackground.Transparent = false;
    MakeSprite(FFigureBitmap, FSizes.FigureWidth, FSizes.FigureHeight);
    for (TBitmap& Frame : FKeyFrames) {
      MakeSprite(Frame, FSizes.KeyWidth, FSizes.KeyHeight);
    }
    FFigure = {FPaint.Between(0, FieldWidth - FSizes.FigureWidth),
               FPaint.Between(0, FieldHeight - FSizes.FigureHeight), 0};
    for (TSprite& Key : FKeys) {
      // Six keys on a small field: they often overlap.
      Key = {FPaint.Between(0, FieldWidth - FSizes.KeyWidth),
             FPaint.Between(0, FieldHeight - FSizes.KeyHeight), FPaint.Between(0, Frames - 1)};
    }
    TPlainField Plain;
    const SurfacePtr Screen =
        MakeSurface(FLayout.ClientWidth, FLayout.ClientHeight, GetParam().SurfaceFormat);
    TFramePresenter Presenter(*FForm);
    ASSERT_TRUE(Presenter.Compose(*Screen, GetParam().Home));
    ASSERT_EQ(Field().PlacedPixels() != nullptr, GetParam().Kept);
    for (int Number = 0; Number < Ticks; ++Number) {
      SCOPED_TRACE("tick " + std::to_string(Number));
      const std::vector<std::uint32_t> Before = PixelsOf(*Screen);
      const TSprite Figure = FFigure;
      const std::array<TSprite, Keys> KeysBefore = FKeys;
      const bool ReadBefore = FReadMidFrame;
      Tick(Plain);
      if (testing::Test::HasFatalFailure()) {
        return;
      }
      ASSERT_FALSE(Presenter.Compose(*Screen, GetParam().Home)) << "only what changed is presented";
      ASSERT_EQ(Field().PlacedPixels() != nullptr, GetParam().Kept);
      const std::vector<std::uint32_t> Shown = PixelsOf(*Screen);
      ASSERT_EQ(Shown, ComposedWhole());
      ASSERT_EQ(Field().Scanlines(), Plain.Pixels);
      const bool AllAtRest = Figure.X == FFigure.X && Figure.Y == FFigure.Y &&
                             std::equal(KeysBefore.begin(), KeysBefore.end(), FKeys.begin(),
                                        FKeys.end(), [](const TSprite& A, const TSprite& B) {
                                          return A.X == B.X && A.Y == B.Y && A.Frame == B.Frame;
                                        });
      // Where nothing overlaps and nothing was read in the middle of this frame or the last
      // (which copies back what was owed before its sprite came again), nothing is sent.
      if (AllAtRest && !Overlapping() && !ReadBefore && !FReadMidFrame) {
        ASSERT_TRUE(Presenter.ChangedRects().empty()) << "nothing moved, yet something was sent";
      }
      for (int Y = 0; Y < Screen->h; ++Y) {
        for (int X = 0; X < Screen->w; ++X) {
          const auto I = (static_cast<std::size_t>(Y) * static_cast<std::size_t>(Screen->w)) +
                         static_cast<std::size_t>(X);
          if (Before[I] == Shown[I]) {
            continue;
          }
          const SDL_Point Point{X, Y};
          bool Covered = false;
          for (const SDL_Rect& Rect : Presenter.ChangedRects()) {
            Covered = Covered || SDL_PointInRect(&Point, &Rect) == SDL_TRUE;
          }
          ASSERT_TRUE(Covered) << "pixel " << X << ", " << Y << " changed but is not sent";
        }
      }
    }
  }

  TFormLayout FLayout;
  std::unique_ptr<TForm> FForm;
  TBitmap FBackground{GetParam().Layout};
  TBitmap FFigureBitmap{GetParam().Layout};
  std::array<TBitmap, Frames> FKeyFrames{TBitmap(GetParam().Layout), TBitmap(GetParam().Layout),
                                         TBitmap(GetParam().Layout), TBitmap(GetParam().Layout)};
  TSprite FFigure;
  std::array<TSprite, Keys> FKeys;
  test_support::RandomPainter FPaint{
      {clBlack, clWhite, RGBToColor(200, 10, 0), RGBToColor(0, 30, 200), RGBToColor(9, 9, 9)}};
  bool FReadMidFrame = false;
  TSizes FSizes = SizeCases[0];
};

TEST_P(PresentChanges, OnlyWhatChangedLeavesTheScreenThatEverythingWould) {
  for (const TSizes& Sizes : SizeCases) {
    FSizes = Sizes;
    for (unsigned Seed = 1; Seed <= 40; ++Seed) {
      SCOPED_TRACE(std::string(Sizes.Name) + ", game " + std::to_string(Seed));
      FPaint.Seed(Seed);
      Play(60);
      if (testing::Test::HasFatalFailure()) {
        return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, PresentChanges, testing::ValuesIn(PlatformCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });
INSTANTIATE_TEST_SUITE_P(PictureInTheSurface, PresentChanges, testing::ValuesIn(KeptCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
