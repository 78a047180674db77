// Colours keep their values on every platform's pixel layout: what the game sets is what it
// reads, a picture's top-left colour hides exactly its pixels of that colour, and drawing
// between bitmaps of different layouts keeps the colours.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bmp_writer.h"
#include "graphics/graphics.h"
#include "support/case_names.h"
#include "support/scratch_directory.h"

namespace {

struct TLayoutCase {
  const char* Name;
  TPixelLayout Layout;
};

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

// X11's XRGB8888 and a Windows DIB (bytes B, G, R, unused) are one layout; the web canvas's
// bytes R, G, B, alpha the other.
const std::array<TLayoutCase, 3> LayoutCases{{
    {"X11", TPixelLayout::Xrgb},
    {"WindowsDib", TPixelLayout::Xrgb},
    {"Web", TPixelLayout::Xbgr},
}};

// Colours with every byte distinct, the ends of the range, and ones with a top byte set.
const std::array<TColor, 7> Colors{clBlack,     clWhite,     RGBToColor(1, 2, 3), 0x00ABCDEFU,
                                   0x00FF0000U, 0x000000FFU, 0x7F123456U};

class PixelLayouts : public testing::TestWithParam<TLayoutCase> {
 protected:
  [[nodiscard]] TPixelLayout Layout() const { return GetParam().Layout; }
};

TEST_P(PixelLayouts, ColoursSetAreTheColoursRead) {
  TBitmap Bitmap(static_cast<int>(Colors.size()), 2, Layout());
  EXPECT_EQ(Bitmap.PixelLayout(), Layout());
  for (std::size_t I = 0; I < Colors.size(); ++I) {
    Bitmap.Canvas.SetPixel(static_cast<int>(I), 0, Colors[I]);
    Bitmap.Canvas.Brush.Color = Colors[I];
    Bitmap.Canvas.FillRect({static_cast<int>(I), 1, static_cast<int>(I) + 1, 2});
  }
  for (std::size_t I = 0; I < Colors.size(); ++I) {
    EXPECT_EQ(Bitmap.Canvas.Pixels(static_cast<int>(I), 0), Colors[I]) << I;
    EXPECT_EQ(Bitmap.Canvas.Pixels(static_cast<int>(I), 1), Colors[I]) << I;
  }
  const std::vector<TColor> Read = Bitmap.Scanlines();
  EXPECT_EQ(std::vector<TColor>(Read.begin(), Read.begin() + Colors.size()),
            std::vector<TColor>(Colors.begin(), Colors.end()));
  // The stored pixels are the layout's: what a screen of that layout takes as they are.
  EXPECT_EQ(Bitmap.LayoutPixels()[3], Layout() == TPixelLayout::Xrgb ? 0x00EFCDABU : 0x00ABCDEFU);
}

TEST_P(PixelLayouts, ALoadedPictureKeepsItsColoursAndItsCornerHidesThem) {
  const test_support::ScratchDirectory Scratch("fimbo-layout-test");
  const std::filesystem::path File = Scratch.Path() / "picture.bmp";
  bmp::Image Image(4, 3, {10, 20, 30});
  Image.At(1, 1) = {200, 100, 50};
  Image.At(2, 1) = {0, 0, 255};
  Image.At(3, 2) = {255, 0, 0};
  bmp::Write24(File, Image);
  TBitmap Sprite(Layout());
  Sprite.LoadFromFile(File.string());
  std::error_code Ignored;
  std::filesystem::remove(File, Ignored);
  ASSERT_EQ(Sprite.PixelLayout(), Layout());
  EXPECT_EQ(Sprite.Canvas.Pixels(0, 0), RGBToColor(10, 20, 30));
  EXPECT_EQ(Sprite.Canvas.Pixels(1, 1), RGBToColor(200, 100, 50));
  EXPECT_EQ(Sprite.Canvas.Pixels(2, 1), RGBToColor(0, 0, 255));
  EXPECT_EQ(Sprite.Canvas.Pixels(3, 2), RGBToColor(255, 0, 0));
  // As the game's sprites do: the top-left colour is the transparent one.
  Sprite.TransparentColor = Sprite.Canvas.Pixels(0, 0);
  Sprite.Transparent = true;
  TBitmap Field(6, 5, Layout());
  Field.Canvas.Brush.Color = RGBToColor(7, 8, 9);
  Field.Canvas.FillRect({0, 0, 6, 5});
  Field.Canvas.Draw(1, 1, Sprite);
  for (int Y = 0; Y < 5; ++Y) {
    for (int X = 0; X < 6; ++X) {
      const bool InSprite = X >= 1 && X < 5 && Y >= 1 && Y < 4;
      const TColor Drawn = InSprite ? Sprite.Canvas.Pixels(X - 1, Y - 1) : RGBToColor(7, 8, 9);
      const TColor Expected = Drawn == Sprite.TransparentColor ? RGBToColor(7, 8, 9) : Drawn;
      EXPECT_EQ(Field.Canvas.Pixels(X, Y), Expected) << X << ", " << Y;
    }
  }
}

TEST_P(PixelLayouts, DrawingFromAnotherLayoutKeepsTheColours) {
  const TPixelLayout Other =
      Layout() == TPixelLayout::Xrgb ? TPixelLayout::Xbgr : TPixelLayout::Xrgb;
  TBitmap Source(static_cast<int>(Colors.size()), 1, Other);
  for (std::size_t I = 0; I < Colors.size(); ++I) {
    Source.Canvas.SetPixel(static_cast<int>(I), 0, Colors[I]);
  }
  for (const bool Transparent : {false, true}) {
    Source.Transparent = Transparent;
    Source.TransparentColor = Colors[2];
    TBitmap Field(static_cast<int>(Colors.size()), 1, Layout());
    Field.Canvas.Brush.Color = RGBToColor(4, 5, 6);
    Field.Canvas.FillRect({0, 0, Field.Width(), 1});
    Field.Canvas.Draw(0, 0, Source);
    for (std::size_t I = 0; I < Colors.size(); ++I) {
      const TColor Expected = Transparent && I == 2 ? RGBToColor(4, 5, 6) : Colors[I];
      EXPECT_EQ(Field.Canvas.Pixels(static_cast<int>(I), 0), Expected) << I;
    }
  }
  Source.SetPixelLayout(Layout());
  EXPECT_EQ(Source.PixelLayout(), Layout());
  EXPECT_EQ(Source.Scanlines(), std::vector<TColor>(Colors.begin(), Colors.end()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PixelLayouts, testing::ValuesIn(LayoutCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
