// A bitmap whose pixels are placed in memory that is not its own (a window's surface: rows
// further apart than the picture is wide) draws, reads and records its changes exactly as one
// that keeps them, writes nothing between its rows, and takes its pixels back unchanged; what
// replaces its pixels ends the placing and leaves that memory alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "bmp_writer.h"
#include "graphics/graphics.h"
#include "support/case_names.h"
#include "support/random_painter.h"
#include "support/scratch_directory.h"

namespace {

constexpr int Width = 23;
constexpr int Height = 17;
// The memory the pixels are placed in: three pixels more a row, and a row above and below.
constexpr std::ptrdiff_t Stride = Width + 3;
constexpr std::size_t MemoryPixels = static_cast<std::size_t>(Stride) * (Height + 2);
constexpr TPixel Untouched = 0xDEADBEEFU;

struct TLayoutCase {
  const char* Name;
  TPixelLayout Layout;
};

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

const std::array<TLayoutCase, 2> LayoutCases{{
    {"XrgbOfX11AndWindows", TPixelLayout::Xrgb},
    {"XbgrOfTheWeb", TPixelLayout::Xbgr},
}};

class PlacedPixels : public testing::TestWithParam<TLayoutCase> {
 protected:
  PlacedPixels() { FMemory.fill(Untouched); }

  [[nodiscard]] TPixelLayout Layout() const { return GetParam().Layout; }
  TPixel* Rows() { return FMemory.data() + Stride + 1; }

  // Whether every pixel of the memory outside the placed rows is as it was.
  [[nodiscard]] bool OutsideUntouched() const {
    for (std::size_t I = 0; I < FMemory.size(); ++I) {
      const auto Row = static_cast<std::ptrdiff_t>(I) / Stride - 1;
      const auto Column = static_cast<std::ptrdiff_t>(I) % Stride - 1;
      const bool Inside = Row >= 0 && Row < Height && Column >= 0 && Column < Width;
      if (!Inside && FMemory[I] != Untouched) {
        return false;
      }
    }
    return true;
  }

  std::array<TPixel, MemoryPixels> FMemory{};
  test_support::RandomPainter FPaint{
      {clBlack, clWhite, RGBToColor(200, 10, 0), RGBToColor(0, 30, 200), 0x7F123456U}};
};

void ExpectSameChanges(const TBitmap& Own, const TBitmap& Placed, std::uint64_t Since) {
  ASSERT_EQ(Own.ChangeCount(), Placed.ChangeCount());
  const std::optional<std::span<const TRect>> A = Own.ChangesSince(Since);
  const std::optional<std::span<const TRect>> B = Placed.ChangesSince(Since);
  ASSERT_EQ(A.has_value(), B.has_value());
  if (A) {
    ASSERT_EQ(A->size(), B->size());
    for (std::size_t I = 0; I < A->size(); ++I) {
      EXPECT_TRUE((*A)[I].Left == (*B)[I].Left && (*A)[I].Top == (*B)[I].Top &&
                  (*A)[I].Right == (*B)[I].Right && (*A)[I].Bottom == (*B)[I].Bottom);
    }
  }
}

// Random frames as the game draws them (a background, sprites over it, reads in between) and
// every other write a canvas takes, on a bitmap that keeps its pixels and on one placed in
// the memory, side by side.
TEST_P(PlacedPixels, DrawAndReadAsOwnPixelsDoAndTouchNothingBesideTheirRows) {
  for (unsigned Seed = 1; Seed <= 30; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    FPaint.Seed(Seed);
    FMemory.fill(Untouched);
    TBitmap Background(Layout());
    FPaint.Paint(Background, Width, Height);
    TBitmap Sprite(Layout());
    FPaint.Paint(Sprite, 6, 5);
    Sprite.TransparentColor = Sprite.Canvas.Pixels(0, 0);
    Sprite.Transparent = true;
    TBitmap Block(Layout());
    FPaint.Paint(Block, 4, 3);
    TBitmap OtherLayout(Layout() == TPixelLayout::Xrgb ? TPixelLayout::Xbgr : TPixelLayout::Xrgb);
    FPaint.Paint(OtherLayout, 5, 4);
    OtherLayout.TransparentColor = OtherLayout.Canvas.Pixels(1, 1);
    OtherLayout.Transparent = FPaint.Between(0, 1) == 0;

    TBitmap Own(Width, Height, Layout());
    TBitmap Placed(Width, Height, Layout());
    Own.Canvas.Draw(0, 0, Background);
    Placed.Canvas.Draw(0, 0, Background);
    ASSERT_TRUE(Placed.PlacePixelsIn(Rows(), Stride));
    ASSERT_EQ(Placed.PlacedPixels(), Rows());
    ASSERT_EQ(Placed.LayoutStride(), Stride);
    ASSERT_EQ(Placed.Scanlines(), Own.Scanlines()) << "moved with their colours";
    // Targets of drawing the two: what lands there must be the same.
    TBitmap OwnTarget(Width + 4, Height + 4, Layout());
    TBitmap PlacedTarget(Width + 4, Height + 4, Layout());

    for (int Step = 0; Step < 120; ++Step) {
      SCOPED_TRACE("step " + std::to_string(Step));
      const std::uint64_t Before = Own.ChangeCount();
      const int X = FPaint.Between(-7, Width + 1);
      const int Y = FPaint.Between(-6, Height + 1);
      const int RX = FPaint.Between(0, Width - 1);
      const int RY = FPaint.Between(0, Height - 1);
      switch (FPaint.Between(0, 8)) {
        case 0:  // the background again, as every tick begins
          Own.Canvas.Draw(0, 0, Background);
          Placed.Canvas.Draw(0, 0, Background);
          break;
        case 1:
        case 2:  // sprites over it, at rest as often as moved
          Own.Canvas.Draw(Step % 3 == 0 ? 4 : X, Step % 3 == 0 ? 3 : Y, Sprite);
          Placed.Canvas.Draw(Step % 3 == 0 ? 4 : X, Step % 3 == 0 ? 3 : Y, Sprite);
          break;
        case 3:
          Own.Canvas.Draw(X, Y, Block);
          Placed.Canvas.Draw(X, Y, Block);
          break;
        case 4: {
          const TColor Color = FPaint.AnyColor();
          Own.Canvas.Brush.Color = Color;
          Placed.Canvas.Brush.Color = Color;
          const TRect Rect{X, Y, X + FPaint.Between(0, 8), Y + FPaint.Between(0, 8)};
          Own.Canvas.FillRect(Rect);
          Placed.Canvas.FillRect(Rect);
          break;
        }
        case 5: {
          const int PX = FPaint.Between(0, Width - 1);
          const int PY = FPaint.Between(0, Height - 1);
          const TColor Color = FPaint.AnyColor();
          Own.Canvas.SetPixel(PX, PY, Color);
          Placed.Canvas.SetPixel(PX, PY, Color);
          ASSERT_EQ(Placed.Canvas.Pixels(PX, PY), Color);
          break;
        }
        case 6: {  // onto itself, overlapping
          const int DX = FPaint.Between(-3, 3);
          const int DY = FPaint.Between(-3, 3);
          Own.Canvas.Draw(DX, DY, Own);
          Placed.Canvas.Draw(DX, DY, Placed);
          ASSERT_EQ(Placed.Scanlines(), Own.Scanlines());
          Own.Canvas.Draw(0, 0, Background);  // both back to one picture
          Placed.Canvas.Draw(0, 0, Background);
          break;
        }
        case 7:  // another layout's picture, colours converted
          Own.Canvas.Draw(X, Y, OtherLayout);
          Placed.Canvas.Draw(X, Y, OtherLayout);
          break;
        default: {  // the two drawn elsewhere, as a source, opaque or with a hidden colour
          const bool Transparent = FPaint.Between(0, 1) == 0;
          Own.Transparent = Transparent;
          Placed.Transparent = Transparent;
          Own.TransparentColor = Own.Canvas.Pixels(RX, RY);
          Placed.TransparentColor = Own.TransparentColor;
          OwnTarget.Canvas.Draw(X, Y, Own);
          PlacedTarget.Canvas.Draw(X, Y, Placed);
          ASSERT_EQ(PlacedTarget.Scanlines(), OwnTarget.Scanlines());
          break;
        }
      }
      if (FPaint.Between(0, 3) == 0) {
        ASSERT_EQ(Placed.Canvas.Pixels(RX, RY), Own.Canvas.Pixels(RX, RY));
      }
      ExpectSameChanges(Own, Placed, Before);
      ASSERT_EQ(Placed.PlacedPixels(), Rows()) << "still where they were put";
      ASSERT_TRUE(OutsideUntouched());
    }
    ASSERT_EQ(Placed.Scanlines(), Own.Scanlines());
    const std::uint64_t Count = Placed.ChangeCount();
    Placed.TakePixelsBack();
    EXPECT_EQ(Placed.PlacedPixels(), nullptr);
    EXPECT_EQ(Placed.ChangeCount(), Count) << "moving them changes no pixel";
    EXPECT_EQ(Placed.Scanlines(), Own.Scanlines());
    // Its own again: the memory is left as it was.
    const std::array<TPixel, MemoryPixels> Left = FMemory;
    Placed.Canvas.Draw(2, 2, Sprite);
    Own.Canvas.Draw(2, 2, Sprite);
    EXPECT_EQ(Placed.Scanlines(), Own.Scanlines());
    EXPECT_EQ(FMemory, Left);
  }
}

// What replaces a placed bitmap's pixels leaves them where they were: the bitmap draws in
// memory of its own from then on.
TEST_P(PlacedPixels, WhatReplacesThePixelsEndsThePlacing) {
  const test_support::ScratchDirectory Scratch("fimbo-placed-test");
  const std::filesystem::path File = Scratch.Path() / "picture.bmp";
  bmp::Write24(File, bmp::Image(3, 2, {10, 20, 30}));
  struct TReplacing {
    const char* Name;
    void (*Replace)(TBitmap& Bitmap, const std::string& File);
    int Width;
  };
  const std::array<TReplacing, 3> Cases{{
      {"SetSize", [](TBitmap& Bitmap, const std::string&) { Bitmap.SetSize(5, 4); }, 5},
      {"LoadFromFile", [](TBitmap& Bitmap, const std::string& Name) { Bitmap.LoadFromFile(Name); },
       3},
      {"SetPixelLayout",
       [](TBitmap& Bitmap, const std::string&) {
         Bitmap.SetPixelLayout(Bitmap.PixelLayout() == TPixelLayout::Xrgb ? TPixelLayout::Xbgr
                                                                          : TPixelLayout::Xrgb);
       },
       Width},
  }};
  for (const TReplacing& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FMemory.fill(Untouched);
    TBitmap Bitmap(Width, Height, Layout());
    Bitmap.Canvas.Brush.Color = RGBToColor(1, 2, 3);
    Bitmap.Canvas.FillRect({0, 0, Width, Height});
    ASSERT_TRUE(Bitmap.PlacePixelsIn(Rows(), Stride));
    Case.Replace(Bitmap, File.string());
    EXPECT_EQ(Bitmap.PlacedPixels(), nullptr);
    EXPECT_EQ(Bitmap.LayoutStride(), Case.Width);
    const std::array<TPixel, MemoryPixels> Left = FMemory;
    Bitmap.Canvas.Brush.Color = clWhite;
    Bitmap.Canvas.FillRect({0, 0, 2, 2});
    EXPECT_EQ(Bitmap.Canvas.Pixels(1, 1), clWhite);
    EXPECT_EQ(FMemory, Left) << "the memory is no longer the bitmap's";
    Bitmap.TakePixelsBack();  // nothing to take back
    EXPECT_EQ(Bitmap.Canvas.Pixels(1, 1), clWhite);
  }
  std::error_code Ignored;
  std::filesystem::remove(File, Ignored);
}

TEST_P(PlacedPixels, NothingMovesWhereTheRowsCannotHoldThePicture) {
  TBitmap Empty(Layout());
  EXPECT_FALSE(Empty.PlacePixelsIn(Rows(), Stride)) << "no pixel to place";
  TBitmap Bitmap(Width, Height, Layout());
  Bitmap.Canvas.SetPixel(2, 1, RGBToColor(9, 8, 7));
  EXPECT_FALSE(Bitmap.PlacePixelsIn(Rows(), Width - 1)) << "rows closer than the picture is wide";
  EXPECT_FALSE(Bitmap.PlacePixelsIn(nullptr, Stride));
  EXPECT_EQ(Bitmap.PlacedPixels(), nullptr);
  EXPECT_EQ(Bitmap.Canvas.Pixels(2, 1), RGBToColor(9, 8, 7));
  EXPECT_TRUE(OutsideUntouched());
  EXPECT_EQ(FMemory[Stride + 1], Untouched) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlacedPixels, testing::ValuesIn(LayoutCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
