/*
 * Checks bitmap pixel access, rectangle filling, sprite drawing and BMP loading. Paint turns rows
 * of letters into pixels and Picture turns pixels back into letters, so the drawing tests compare
 * small readable pictures, and the clipping cases come from tables of parameters. The loading
 * tests work on files written into a scratch directory that the LoadFromFile fixture makes
 * current, which is why relative names resolve there. Malformed files run through a fixture
 * derived from it, which first loads a good picture and then expects the failed load to leave that
 * picture intact.
 */
#include "graphics/graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "bmp_writer.h"
#include "runtime/integer.h"
#include "support/case_names.h"

namespace {

// The extreme coordinates make sums such as X plus a width, or right minus left, leave the range
// of int, so clipping has to cope without such a sum.
constexpr int Min = std::numeric_limits<int>::min();
constexpr int Max = std::numeric_limits<int>::max();

// Pictures in tests are written as rows of letters, one colour each.
constexpr TColor Background = RGBToColor(1, 2, 3);  // '.'
constexpr TColor Key = RGBToColor(255, 0, 255);     // '#': the sprite's transparent colour
// Flipping the lowest bit of the middle byte changes green from 0 to 1, giving (255, 1, 255). A
// transparency test that compared colours loosely would wrongly hide this pixel.
constexpr TColor NearKey = Key ^ 0x000100U;         // 'k': one bit away from the key colour

// One table serves both directions of the lookup. Letters and colours must each stay unique,
// because the first match wins and a repeated colour would read back as the earlier letter.
struct TLetter {
  char Letter;
  TColor Color;
};
constexpr auto Letters = std::to_array<TLetter>({
    {'.', Background},
    {'#', Key},
    {'k', NearKey},
    {'a', RGBToColor(200, 0, 0)},
    {'b', RGBToColor(0, 200, 0)},
    {'c', RGBToColor(0, 0, 200)},
    {'d', RGBToColor(9, 99, 199)},
    {'f', RGBToColor(250, 240, 10)},
    {'w', clWhite},
    {'_', clBlack},
});

// An unknown letter throws, so a typing slip in a picture stops the test instead of painting some
// default colour.
TColor ColorOf(char Letter) {
  for (const TLetter& Entry : Letters) {
    if (Entry.Letter == Letter) {
      return Entry.Color;
    }
  }
  throw std::invalid_argument(std::string("no colour for letter ") + Letter);
}

char LetterOf(TColor Color) {
  for (const TLetter& Entry : Letters) {
    if (Entry.Color == Color) {
      return Entry.Letter;
    }
  }
  // No entry uses '?', so a colour outside the table shows up in a failed comparison as a letter
  // that no expected picture contains.
  return '?';
}

// The first row sets the width. A shorter later row makes at() throw std::out_of_range, while
// extra letters in a longer one are ignored.
void Paint(TBitmap& Bitmap, const std::vector<std::string>& Rows) {
  // Rows[0] may be read only when there is a first row; no rows at all give a bitmap of 0 x 0.
  Bitmap.SetSize(Rows.empty() ? 0 : static_cast<int>(Rows[0].size()),
                 static_cast<int>(Rows.size()));
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    for (int X = 0; X < Bitmap.Width(); ++X) {
      Bitmap.Canvas.SetPixel(
          X, Y, ColorOf(Rows[static_cast<std::size_t>(Y)].at(static_cast<std::size_t>(X))));
    }
  }
}

// The inverse of Paint for colours in the table. It reads through Canvas.Pixels, so a picture
// comparison checks the size of the bitmap as well as its colours.
std::vector<std::string> Picture(const TBitmap& Bitmap) {
  std::vector<std::string> Rows;
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    std::string Row;
    for (int X = 0; X < Bitmap.Width(); ++X) {
      Row += LetterOf(Bitmap.Canvas.Pixels(X, Y));
    }
    Rows.push_back(Row);
  }
  return Rows;
}

// Four columns by three rows of background. The fill and draw cases start from this picture and
// also expect it back when nothing lands on the canvas.
const std::vector<std::string> EmptyCanvas = {"....", "....", "...."};

// ---------------------------------------------------------------------------------------------
// Canvas and pixels

TEST(TBitmap, NewBitmapIsBlackOfItsSize) {
  TBitmap Bitmap(3, 2);
  EXPECT_EQ(Bitmap.Width(), 3);
  EXPECT_EQ(Bitmap.Height(), 2);
  EXPECT_EQ(Bitmap.Canvas.Width(), 3);
  EXPECT_EQ(Bitmap.Canvas.Height(), 2);
  EXPECT_EQ(Picture(Bitmap), (std::vector<std::string>{"___", "___"}));
  // A bitmap made without a size still has a usable canvas, with width 0.
  EXPECT_EQ(TBitmap().Canvas.Width(), 0);
}

TEST(TBitmap, NegativeSizeIsRejectedAndChangesNothing) {
  TBitmap Bitmap;
  Paint(Bitmap, {"ab", "cd"});
  // Each call has one bad dimension and one good one, so the check has to cover width and height
  // separately, and before anything is resized.
  EXPECT_THROW(Bitmap.SetSize(-1, 2), ERangeError);
  EXPECT_THROW(Bitmap.SetSize(2, Min), ERangeError);
  EXPECT_EQ(Picture(Bitmap), (std::vector<std::string>{"ab", "cd"}));
}

TEST(TCanvas, PixelsAreStoredRowByRowFromTheTop) {
  TBitmap Bitmap(3, 2);
  Bitmap.Canvas.SetPixel(2, 1, ColorOf('a'));
  Bitmap.Canvas.SetPixel(1, 0, ColorOf('b'));
  EXPECT_EQ(Bitmap.Canvas.Pixels(2, 1), ColorOf('a'));
  // Pixel (X, Y) sits at index Y * Width + X: (1, 0) is element 1 and (2, 1) is element 1 * 3 + 2
  // = 5.
  EXPECT_EQ(Bitmap.Scanlines(),
            (std::vector<TColor>{clBlack, ColorOf('b'), clBlack, clBlack, clBlack, ColorOf('a')}));
}

TEST(TCanvas, PixelsOutsideTheBitmapAreRangeErrors) {
  TBitmap Bitmap(3, 2);
  struct TPoint {
    int X;
    int Y;
  };
  // Each axis needs its own check. Point (3, 0) would compute to index 3, which is inside the six
  // pixels but belongs to (0, 1), so testing the index alone would let it through.
  constexpr auto Outside = std::to_array<TPoint>({{-1, 0},
                                                  {0, -1},
                                                  {3, 0},
                                                  {0, 2},
                                                  {3, 2},
                                                  {Min, 0},
                                                  {0, Min},
                                                  {Max, 0},
                                                  {0, Max},
                                                  {Max, Max}});
  for (const TPoint& Point : Outside) {
    SCOPED_TRACE(testing::Message() << "(" << Point.X << ", " << Point.Y << ")");
    // The cast discards the returned colour, since just the exception matters here.
    EXPECT_THROW(static_cast<void>(Bitmap.Canvas.Pixels(Point.X, Point.Y)), ERangeError);
    EXPECT_THROW(Bitmap.Canvas.SetPixel(Point.X, Point.Y, clWhite), ERangeError);
  }
  // The rejected writes used white, which would show as 'w' if one had reached a neighbouring
  // pixel.
  EXPECT_EQ(Picture(Bitmap), (std::vector<std::string>{"___", "___"}));
  // On a bitmap of no size even (0, 0) is outside.
  EXPECT_THROW(static_cast<void>(TBitmap().Canvas.Pixels(0, 0)), ERangeError);
}

// ---------------------------------------------------------------------------------------------
// FillRect

struct TFillCase {
  // Name becomes the last part of the test's name, so it must be unique within the suite and hold
  // only characters GoogleTest accepts there.
  const char* Name;
  // Left, top, right, bottom, with right and bottom exclusive: {1, 1, 3, 2} covers columns 1 and 2
  // of row 1.
  TRect Rect;
  std::vector<std::string> Expected;
};

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

class FillRect : public testing::TestWithParam<TFillCase> {};

TEST_P(FillRect, FillsTheRectangleClippedToTheCanvas) {
  TBitmap Bitmap;
  Paint(Bitmap, EmptyCanvas);
  // The fill colour differs from the background, so each pixel touched by mistake is visible in
  // the result.
  Bitmap.Canvas.Brush.Color = ColorOf('f');
  Bitmap.Canvas.FillRect(GetParam().Rect);
  EXPECT_EQ(Picture(Bitmap), GetParam().Expected);
}

// TopLeft shows the clipping: {-2, -2, 2, 1} keeps columns 0 and 1 of row 0. In WholeRange the
// width Max - Min does not fit an int, so the edges have to be clipped before they are subtracted.
// InvertedColumns has a valid row range, so an empty column range alone must be enough to stop the
// fill.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRect,
    testing::Values(TFillCase{"Inside", {1, 1, 3, 2}, {"....", ".ff.", "...."}},
                    TFillCase{"Whole", {0, 0, 4, 3}, {"ffff", "ffff", "ffff"}},
                    TFillCase{"TopLeft", {-2, -2, 2, 1}, {"ff..", "....", "...."}},
                    TFillCase{"BottomRight", {3, 2, 10, 10}, {"....", "....", "...f"}},
                    TFillCase{"WholeRange", {Min, Min, Max, Max}, {"ffff", "ffff", "ffff"}},
                    TFillCase{"Empty", {2, 1, 2, 3}, EmptyCanvas},
                    TFillCase{"Inverted", {3, 2, 1, 0}, EmptyCanvas},
                    TFillCase{"InvertedColumns", {3, 0, 1, 3}, EmptyCanvas},
                    TFillCase{"RightOfCanvas", {4, 0, 8, 3}, EmptyCanvas},
                    TFillCase{"AboveCanvas", {-5, -5, 4, 0}, EmptyCanvas},
                    TFillCase{"FarOutside", {Max - 1, Max - 1, Max, Max}, EmptyCanvas}),
    [](const testing::TestParamInfo<TFillCase>& Info) { return Info.param.Name; });

TEST(TCanvas, BrushIsWhiteUntilSet) {
  TBitmap Bitmap(2, 1);
  // Nothing assigns Brush.Color here, so the white comes from the canvas's own starting state.
  Bitmap.Canvas.FillRect({0, 0, 2, 1});
  EXPECT_EQ(Picture(Bitmap), (std::vector<std::string>{"ww"}));
}

// ---------------------------------------------------------------------------------------------
// Draw

const std::vector<std::string> Sprite = {"ab#", "kcd"};

// X and Y say where the sprite's top-left pixel lands on the target, and may be negative.
struct TDrawCase {
  const char* Name;
  int X;
  int Y;
  bool Transparent;
  std::vector<std::string> Expected;
};

class Draw : public testing::TestWithParam<TDrawCase> {};

TEST_P(Draw, CopiesTheClippedSpriteLeavingOutItsTransparentColour) {
  const TDrawCase& Case = GetParam();
  TBitmap Target;
  Paint(Target, EmptyCanvas);
  TBitmap Source;
  Paint(Source, Sprite);
  // The key colour is set in the opaque cases too, which proves that the Transparent flag alone
  // decides whether '#' pixels are copied.
  Source.TransparentColor = Key;
  Source.Transparent = Case.Transparent;
  Target.Canvas.Draw(Case.X, Case.Y, Source);
  EXPECT_EQ(Picture(Target), Case.Expected);
  // Drawing must leave its source untouched, including the pixels it skipped or clipped.
  EXPECT_EQ(Picture(Source), Sprite);
}

// Names for the flag keep the table below readable where a bare true or false would not be.
constexpr bool Opaque = false;
constexpr bool Transparent = true;

// The sprite is 3 x 2, so X = -3 or Y = -2 is the first position with nothing left to show. With
// (-2, -1) only sprite pixel (2, 1), the 'd', remains and lands at (0, 0). In the transparent
// cases 'k' must still appear, being close to the key but not equal. The Min and Max positions
// check that adding the sprite's size does not wrap round and bring it back onto the canvas.
INSTANTIATE_TEST_SUITE_P(
    Cases, Draw,
    testing::Values(
        TDrawCase{"Opaque", 0, 0, Opaque, {"ab#.", "kcd.", "...."}},
        TDrawCase{"Transparent", 0, 0, Transparent, {"ab..", "kcd.", "...."}},
        TDrawCase{"TransparentInside", 1, 1, Transparent, {"....", ".ab.", ".kcd"}},
        TDrawCase{"ClippedLeft", -1, 0, Opaque, {"b#..", "cd..", "...."}},
        TDrawCase{"ClippedTop", 0, -1, Opaque, {"kcd.", "....", "...."}},
        TDrawCase{"ClippedRight", 2, 0, Opaque, {"..ab", "..kc", "...."}},
        TDrawCase{"ClippedBottom", 1, 2, Opaque, {"....", "....", ".ab#"}},
        TDrawCase{"ClippedTopLeftTransparent", -2, -1, Transparent, {"d...", "....", "...."}},
        TDrawCase{"ClippedTopRightTransparent", 2, -1, Transparent, {"..kc", "....", "...."}},
        TDrawCase{"ClippedBottomRight", 3, 2, Opaque, {"....", "....", "...a"}},
        TDrawCase{"JustRightOf", 4, 0, Opaque, EmptyCanvas},
        TDrawCase{"JustBelow", 0, 3, Opaque, EmptyCanvas},
        TDrawCase{"JustLeftOf", -3, 0, Opaque, EmptyCanvas},
        TDrawCase{"JustAbove", 0, -2, Opaque, EmptyCanvas},
        TDrawCase{"MinX", Min, 0, Opaque, EmptyCanvas},
        TDrawCase{"MaxX", Max, 0, Opaque, EmptyCanvas},
        TDrawCase{"MinY", 0, Min, Transparent, EmptyCanvas},
        TDrawCase{"MaxY", 0, Max, Transparent, EmptyCanvas},
        TDrawCase{"MinMin", Min, Min, Opaque, EmptyCanvas},
        TDrawCase{"MaxMax", Max, Max, Opaque, EmptyCanvas},
        TDrawCase{"MaxMin", Max - 1, Min + 1, Opaque, EmptyCanvas}),
    [](const testing::TestParamInfo<TDrawCase>& Info) { return Info.param.Name; });

TEST(TCanvas, DrawClipsASpriteLargerThanTheCanvasOnAllSides) {
  TBitmap Target(1, 1);
  TBitmap Source;
  Paint(Source, {"abd", "kcd", "dda"});
  // At (-1, -1) the sprite's centre pixel (1, 1), the 'c', falls on the target's single pixel; the
  // eight around it are cut off.
  Target.Canvas.Draw(-1, -1, Source);
  EXPECT_EQ(Picture(Target), (std::vector<std::string>{"c"}));
}

// A sprite of more than one run a row, drawn in turn onto canvases of two widths, whole and
// clipped: each draw lands where it would on a canvas that never saw the others.
TEST(TCanvas, ATransparentSpriteLandsAlikeOnCanvasesOfEveryWidth) {
  TBitmap Source;
  // The first row has two separate opaque pixels around a gap, the second one pixel between two
  // gaps, so the drawn stretches differ from row to row.
  Paint(Source, {"a#b", "#c#", "d#k"});
  Source.TransparentColor = Key;
  Source.Transparent = true;
  TBitmap Narrow;
  Paint(Narrow, EmptyCanvas);
  TBitmap Wide;
  Paint(Wide, {"......", "......", "......"});
  Narrow.Canvas.Draw(0, 0, Source);
  Wide.Canvas.Draw(2, 0, Source);
  EXPECT_EQ(Picture(Narrow), (std::vector<std::string>{"a.b.", ".c..", "d.k."}));
  EXPECT_EQ(Picture(Wide), (std::vector<std::string>{"..a.b.", "...c..", "..d.k."}));
  // These draws go over the earlier ones without clearing, so hidden pixels must let the old
  // picture through. In the narrow bitmap the sprite's first row turns ".c.." into ".a.b": 'a'
  // covers 'c', and the gap leaves the background.
  Narrow.Canvas.Draw(1, 1, Source);
  Wide.Canvas.Draw(-1, 0, Source);
  EXPECT_EQ(Picture(Narrow), (std::vector<std::string>{"a.b.", ".a.b", "d.c."}));
  EXPECT_EQ(Picture(Wide), (std::vector<std::string>{".ba.b.", "c..c..", ".kd.k."}));
  // Clipping in the previous draw must not carry over: this one shows the whole sprite again, and
  // column 4 of the first row keeps its earlier 'b' under the gap.
  Wide.Canvas.Draw(3, 0, Source);
  EXPECT_EQ(Picture(Wide), (std::vector<std::string>{".baabb", "c..cc.", ".kddkk"}));
}

TEST(TCanvas, DrawingAnEmptyBitmapChangesNothing) {
  TBitmap Target;
  Paint(Target, EmptyCanvas);
  Target.Canvas.Draw(0, 0, TBitmap());
  // A width of 0 with a height of 5 still has rows to walk but no pixels in them.
  Target.Canvas.Draw(1, 1, TBitmap(0, 5));
  EXPECT_EQ(Picture(Target), EmptyCanvas);
}

// ---------------------------------------------------------------------------------------------
// LoadFromFile

// Bytes of a BMP file with a 40-byte info header, uncompressed. Rows are given as stored, each
// without its padding to 4 bytes; Height < 0 means they are stored top row first.
std::vector<std::uint8_t> BmpFile(std::int32_t Width, std::int32_t Height, std::uint16_t Bits,
                                  const std::vector<bmp::Rgb>& Palette,
                                  const std::vector<std::vector<std::uint8_t>>& Rows) {
  std::vector<std::uint8_t> Pixels;
  for (const std::vector<std::uint8_t>& Row : Rows) {
    Pixels.insert(Pixels.end(), Row.begin(), Row.end());
    // Rounding the total up pads just this row, because the rows before it already end on a
    // multiple of 4. A 9-byte row grows to 12, and the next one ends at 21 and grows to 24.
    Pixels.resize((Pixels.size() + 3) / 4 * 4, 0);
  }
  // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes for each
  // palette entry, so four entries put them at byte 70.
  const auto Offset = static_cast<std::uint32_t>(14 + 40 + 4 * Palette.size());
  std::vector<std::uint8_t> Bytes;
  // Writes the low Size bytes of Value, lowest first, as BMP stores its numbers whatever the byte
  // order of the machine running the test.
  auto Put = [&Bytes](std::uint32_t Value, int Size) {
    for (int I = 0; I < Size; ++I) {
      Bytes.push_back(static_cast<std::uint8_t>(Value >> (8U * static_cast<unsigned>(I))));
    }
  };
  Bytes.push_back('B');
  Bytes.push_back('M');
  Put(Offset + static_cast<std::uint32_t>(Pixels.size()), 4);
  Put(0, 4);  // reserved
  Put(Offset, 4);
  Put(40, 4);
  Put(static_cast<std::uint32_t>(Width), 4);
  // The conversion keeps the two's complement bits, so a height of -2 is stored as 0xFFFFFFFE and
  // reads back as negative.
  Put(static_cast<std::uint32_t>(Height), 4);
  Put(1, 2);  // planes
  Put(Bits, 2);
  Put(0, 4);  // BI_RGB
  Put(static_cast<std::uint32_t>(Pixels.size()), 4);
  Put(2835, 4);
  Put(2835, 4);
  Put(static_cast<std::uint32_t>(Palette.size()), 4);
  Put(0, 4);
  for (const bmp::Rgb& Entry : Palette) {
    // Palette entries are stored blue, green, red and a zero byte, the reverse of the order in
    // which the tests write colours.
    Bytes.insert(Bytes.end(), {Entry.B, Entry.G, Entry.R, 0});
  }
  Bytes.insert(Bytes.end(), Pixels.begin(), Pixels.end());
  return Bytes;
}

// Takes the characters alone; no terminating zero gets into the file.
std::vector<std::uint8_t> Text(const std::string& Content) {
  return {Content.begin(), Content.end()};
}

// A 3 x 2 picture with a different colour in every pixel; 3 pixels make rows that need padding.
bmp::Image GoodImage() {
  bmp::Image Image(3, 2, {});
  Image.At(0, 0) = {255, 0, 0};
  Image.At(1, 0) = {0, 255, 0};
  Image.At(2, 0) = {0, 0, 255};
  Image.At(0, 1) = {10, 20, 30};
  Image.At(1, 1) = {200, 100, 50};
  Image.At(2, 1) = {1, 2, 3};
  return Image;
}

// Keeps the order of Image.Pixels, so that the result can be compared directly with Scanlines().
std::vector<TColor> ColorsOf(const bmp::Image& Image) {
  std::vector<TColor> Colors;
  for (const bmp::Rgb& Pixel : Image.Pixels) {
    Colors.push_back(RGBToColor(Pixel.R, Pixel.G, Pixel.B));
  }
  return Colors;
}

// Each test runs in a fresh directory of its own, which is also the working directory, since
// the game loads its pictures by relative name.
class LoadFromFile : public testing::Test {
 public:
  // The destructor deletes the directory and resets the working directory, so a copy would do both
  // a second time.
  LoadFromFile(const LoadFromFile&) = delete;
  LoadFromFile& operator=(const LoadFromFile&) = delete;

 protected:
  LoadFromFile() : FSavedDirectory(std::filesystem::current_path()) {
    std::random_device Entropy;
    do {
      // create_directory returns false when the name is already taken, and the loop then tries
      // another number; a real failure throws and ends the loop.
      Directory = std::filesystem::temp_directory_path() /
                  ("fimbo-graphics-test-" + std::to_string(Entropy()));
    } while (!std::filesystem::create_directory(Directory));
    // The old working directory was saved in the initialiser list, before this change. The
    // relative name in the next line depends on the new one.
    std::filesystem::current_path(Directory);
    bmp::Write24("good.bmp", GoodImage());
  }
  ~LoadFromFile() override {
    // The overloads taking an error code report failure without throwing, which a destructor must
    // not do.
    std::error_code Ignored;
    // Leave the directory before removing it, since Windows refuses to delete a directory that is
    // some process's current one.
    std::filesystem::current_path(FSavedDirectory, Ignored);
    std::filesystem::remove_all(Directory, Ignored);
  }

  std::filesystem::path Directory;

 private:
  std::filesystem::path FSavedDirectory;
};

// --- Names in any case, as on Windows --------------------------------------------------------

TEST_F(LoadFromFile, FindsAFileByItsNameInAnotherCase) {
  bmp::Write24("KLUC0.BMP", GoodImage());
  bmp::Write24("Kluc1.Bmp", GoodImage());
  // The last name matches neither file exactly, so a lookup that tried just the all-upper and
  // all-lower spellings would not be enough in general.
  for (const char* Name : {"kluc0.bmp", "kluc1.bmp", "Kluc0.bmp"}) {
    SCOPED_TRACE(Name);
    TBitmap Bitmap;
    ASSERT_NO_THROW(Bitmap.LoadFromFile(Name));
    EXPECT_EQ(Bitmap.Scanlines(), ColorsOf(GoodImage()));
  }
  TBitmap Bitmap;
  ASSERT_NO_THROW(Bitmap.LoadFromFile((Directory / "kluc0.bmp").string()));  // with a directory
  EXPECT_EQ(Bitmap.Scanlines(), ColorsOf(GoodImage()));
}

TEST_F(LoadFromFile, TheExactNameWinsOverTheSameNameInAnotherCase) {
  // The second file is 1 x 1 against 3 x 2, so the size tells which one was loaded. Both can exist
  // side by side only where the file system distinguishes case.
  bmp::Write24("GOOD.BMP", bmp::Image(1, 1, {9, 9, 9}));
  TBitmap Exact;
  Exact.LoadFromFile("good.bmp");
  EXPECT_EQ(Exact.Scanlines(), ColorsOf(GoodImage()));
  TBitmap Other;
  Other.LoadFromFile("GOOD.BMP");
  EXPECT_EQ(Other.Width(), 1);
}

TEST_F(LoadFromFile, TwoNamesInAnotherCaseAreAnErrorNamingBoth) {
  bmp::Write24("PIC.BMP", GoodImage());
  bmp::Write24("Pic.bmp", GoodImage());
  TBitmap Bitmap;
  try {
    // Neither file has exactly this name, so the exact-match rule cannot settle the choice.
    Bitmap.LoadFromFile("pic.bmp");
    ADD_FAILURE() << "loaded";
  } catch (const EAmbiguousFileName& Error) {
    // The two names are expected in a fixed order, so the message must not depend on the order in
    // which the directory lists its files.
    EXPECT_STREQ(Error.what(),
                 "Cannot tell which file is \"pic.bmp\": \"PIC.BMP\" and \"Pic.bmp\" differ only "
                 "in case");
  }
  EXPECT_EQ(Bitmap.Width(), 0);
}

// The file is named as it is on disk.
TEST_F(LoadFromFile, AFileFoundInAnotherCaseIsNamedAsItIs) {
  bmp::WriteBytes("NOTES.BMP", Text("just some words\n"));
  TBitmap Bitmap;
  try {
    Bitmap.LoadFromFile("notes.bmp");
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& Error) {
    EXPECT_STREQ(Error.what(), "Wrong image format: \"NOTES.BMP\"");
  }
}

// --- Each file read once ------------------------------------------------------------------------

// Counts the files LoadFromFile opens, by name, while it lives.
class OpenCounter {
 public:
  OpenCounter()
      : FPrevious(SetFileOpenHook([this](const std::string& FileName) { ++FOpened[FileName]; })) {}
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;
  // Putting the previous hook back also drops the one that points into this object, before its map
  // is destroyed.
  ~OpenCounter() { SetFileOpenHook(FPrevious); }
  [[nodiscard]] const std::map<std::string, int>& Opened() const { return FOpened; }

 private:
  // Declared before FPrevious because members are initialised in this order: the map has to exist
  // before the hook that writes to it is installed.
  std::map<std::string, int> FOpened;
  TFileOpenHook FPrevious;
};

// As the ten keys load the four frames: opened once, by whatever name in any case.
TEST_F(LoadFromFile, AFileLoadedByManyBitmapsIsOpenedOnce) {
  bmp::Write24("KEY.BMP", GoodImage());
  const OpenCounter Counter;
  // The array keeps the loaded bitmaps alive through the loop, so there is always a holder of the
  // pixels for the next load to share.
  std::array<TBitmap, 11> Bitmaps;
  for (std::size_t I = 0; I < Bitmaps.size(); ++I) {
    // Ten loads use the lower-case name and the eleventh the name on disk; they count as one file,
    // recorded under the name on disk.
    Bitmaps.at(I).LoadFromFile(I < 10 ? "key.bmp" : "KEY.BMP");
  }
  EXPECT_EQ(Counter.Opened(), (std::map<std::string, int>{{"KEY.BMP", 1}}));
  for (const TBitmap& Bitmap : Bitmaps) {
    EXPECT_EQ(Bitmap.Scanlines(), ColorsOf(GoodImage()));
  }
}

// Once no bitmap holds its pixels, or once it shows another size or time, it is read again.
TEST_F(LoadFromFile, AFileIsReadAgainWhenNothingHoldsItOrItChanged) {
  const OpenCounter Counter;
  {
    TBitmap Gone;
    Gone.LoadFromFile("good.bmp");
  }
  TBitmap First;
  First.LoadFromFile("good.bmp");
  EXPECT_EQ(Counter.Opened().at("good.bmp"), 2);
  const auto Written = std::filesystem::last_write_time("good.bmp");
  bmp::Write24("good.bmp", bmp::Image(3, 2, {7, 7, 7}));
  // The new picture has the same dimensions and so the same file size. Moving the time on by a
  // full second makes the change visible even if both writes got the same time stamp.
  std::filesystem::last_write_time("good.bmp", Written + std::chrono::seconds(1));
  TBitmap Second;
  Second.LoadFromFile("good.bmp");
  EXPECT_EQ(Counter.Opened().at("good.bmp"), 3);
  EXPECT_EQ(Second.Canvas.Pixels(0, 0), RGBToColor(7, 7, 7));
  // The bitmap loaded earlier keeps its own picture: reading the changed file must not alter
  // pixels already handed out.
  EXPECT_EQ(First.Scanlines(), ColorsOf(GoodImage()));
}

TEST_F(LoadFromFile, ReadsA24BitFileTopRowFirst) {
  TBitmap Bitmap;
  Bitmap.LoadFromFile("good.bmp");
  EXPECT_EQ(Bitmap.Width(), 3);
  EXPECT_EQ(Bitmap.Height(), 2);
  EXPECT_EQ(Bitmap.Canvas.Width(), 3);
  EXPECT_EQ(Bitmap.Scanlines(), ColorsOf(GoodImage()));
  // Opposite corners with different colours reveal rows stored upside down, and pure red at the
  // first one reveals swapped red and blue.
  EXPECT_EQ(Bitmap.Canvas.Pixels(0, 0), RGBToColor(255, 0, 0));
  EXPECT_EQ(Bitmap.Canvas.Pixels(2, 1), RGBToColor(1, 2, 3));
}

TEST_F(LoadFromFile, ReplacesThePictureAndKeepsTheTransparencySettings) {
  // The starting size differs from the file's in both directions, so neither dimension can survive
  // the load unnoticed.
  TBitmap Bitmap(7, 9);
  Bitmap.TransparentColor = Key;
  Bitmap.Transparent = true;
  Bitmap.LoadFromFile((Directory / "good.bmp").string());  // an absolute name works too
  EXPECT_EQ(Bitmap.Width(), 3);
  EXPECT_EQ(Bitmap.Height(), 2);
  EXPECT_EQ(Bitmap.Scanlines(), ColorsOf(GoodImage()));
  EXPECT_EQ(Bitmap.TransparentColor, Key);
  EXPECT_TRUE(Bitmap.Transparent);
}

// The negative height tells the reader not to flip the rows. Pixel bytes are blue, green, red, so
// 0, 0, 255 is the red pixel at the top left.
TEST_F(LoadFromFile, ReadsATopDownFileUpright) {
  // The rows of GoodImage, stored top row first.
  bmp::WriteBytes("topdown.bmp", BmpFile(3, -2, 24, {},
                                         {{0, 0, 255, 0, 255, 0, 255, 0, 0},
                                          {30, 20, 10, 50, 100, 200, 3, 2, 1}}));
  TBitmap Bitmap;
  Bitmap.LoadFromFile("topdown.bmp");
  EXPECT_EQ(Bitmap.Height(), 2);
  EXPECT_EQ(Bitmap.Scanlines(), ColorsOf(GoodImage()));
}

TEST_F(LoadFromFile, ReadsAPaletteFile) {
  // With 8 bits a pixel, each stored byte is an index into this list. Index 3 starts the bottom
  // row, so (10, 20, 30) is expected as the fourth colour from the top.
  const std::vector<bmp::Rgb> Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  // Bottom row first: indices 3 1 2 below 0 1 2.
  bmp::WriteBytes("palette.bmp", BmpFile(3, 2, 8, Palette, {{3, 1, 2}, {0, 1, 2}}));
  TBitmap Bitmap;
  Bitmap.LoadFromFile("palette.bmp");
  EXPECT_EQ(
      Bitmap.Scanlines(),
      (std::vector<TColor>{RGBToColor(255, 0, 0), RGBToColor(0, 255, 0), RGBToColor(0, 0, 255),
                           RGBToColor(10, 20, 30), RGBToColor(0, 255, 0), RGBToColor(0, 0, 255)}));
}

// The fourth bytes are all different, zero among them, so a loader that let them into the colour
// or treated zero as invisible would fail. Rows of 8 bytes need no padding.
TEST_F(LoadFromFile, DropsTheFourthByteOfA32BitFile) {
  // B, G, R and a fourth byte that some tools fill with alpha; bottom row first.
  bmp::WriteBytes("alpha.bmp", BmpFile(2, 2, 32, {},
                                       {{30, 20, 10, 0x80, 3, 2, 1, 0x00},
                                        {0, 0, 255, 0xFF, 200, 100, 50, 0x01}}));
  TBitmap Bitmap;
  Bitmap.LoadFromFile("alpha.bmp");
  EXPECT_EQ(Bitmap.Scanlines(),
            (std::vector<TColor>{RGBToColor(255, 0, 0), RGBToColor(50, 100, 200),
                                 RGBToColor(10, 20, 30), RGBToColor(1, 2, 3)}));
}

// Selects both the exception type and the message that the test expects.
enum class TFailure { OpenError, InvalidGraphic };

struct TBadFileCase {
  const char* Name;
  const char* FileName;
  TFailure Failure;
  std::function<void(const std::string& FileName)> Make;  // empty: the file does not exist
};

// GoogleTest finds this overload through the type of its argument and prints the file name in
// place of the raw bytes of the struct.
void PrintTo(const TBadFileCase& Case, std::ostream* Out) { *Out << Case.FileName; }

// LoadFromFile is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LoadBadFile : public LoadFromFile, public testing::WithParamInterface<TBadFileCase> {};

TEST_P(LoadBadFile, ThrowsNamingTheFileAndLeavesTheBitmapAlone) {
  const TBadFileCase& Case = GetParam();
  if (Case.Make) {
    Case.Make(Case.FileName);
  }
  TBitmap Bitmap;
  // Loading a good picture first gives the failed load something to damage, which the checks at
  // the end would show.
  Bitmap.LoadFromFile("good.bmp");
  try {
    Bitmap.LoadFromFile(Case.FileName);
    ADD_FAILURE() << "loaded";
  } catch (const Exception& Error) {
    const std::string Name = std::string("\"") + Case.FileName + "\"";
    if (Case.Failure == TFailure::OpenError) {
      // typeid compares the exact dynamic type, so an exception of a derived class does not pass,
      // although the handler above catches it through the base.
      EXPECT_EQ(typeid(Error), typeid(EFOpenError));
      EXPECT_EQ(std::string(Error.what()), "Unable to open file " + Name);
    } else {
      EXPECT_EQ(typeid(Error), typeid(EInvalidGraphic));
      EXPECT_EQ(std::string(Error.what()), "Wrong image format: " + Name);
    }
  }
  EXPECT_EQ(Bitmap.Width(), 3);
  EXPECT_EQ(Bitmap.Height(), 2);
  EXPECT_EQ(Bitmap.Scanlines(), ColorsOf(GoodImage()));
}

// The returned function owns its bytes, since it runs long after the argument that supplied them
// is gone.
std::function<void(const std::string&)> Writes(std::vector<std::uint8_t> Bytes) {
  return
      [Bytes = std::move(Bytes)](const std::string& FileName) { bmp::WriteBytes(FileName, Bytes); };
}

// Cuts the encoded picture short. Count must not exceed the encoded size, because resize would
// then append zeros instead.
std::vector<std::uint8_t> FirstBytesOfGood(std::size_t Count) {
  std::vector<std::uint8_t> Bytes = bmp::Encode24(GoodImage());
  Bytes.resize(Count);
  return Bytes;
}

// The text that starts with BM passes a check of the first two bytes, so the rest of the header
// has to be examined too. 54 bytes are both headers without a pixel; 14 more end inside the second
// stored row, as a row of 3 pixels takes 12 bytes with padding. A picture of 0 x 0 counts as a
// wrong format, not as an empty bitmap.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadBadFile,
    testing::Values(TBadFileCase{"Missing", "missing.bmp", TFailure::OpenError, {}},
                    TBadFileCase{"Directory", "folder.bmp", TFailure::OpenError,
                                 [](const std::string& FileName) {
                                   // The name exists but is no file, which must be reported as a
                                   // failure to open and not as a wrong format.
                                   std::filesystem::create_directory(FileName);
                                 }},
                    TBadFileCase{"Empty", "empty.bmp", TFailure::InvalidGraphic, Writes({})},
                    TBadFileCase{"Text", "notes.bmp", TFailure::InvalidGraphic,
                                 Writes(Text("just some words\n"))},
                    TBadFileCase{
                        "TextStartingWithBM", "bm.bmp", TFailure::InvalidGraphic,
                        Writes(Text("BMP files are pictures, but this one is only text.\n"))},
                    TBadFileCase{"Png", "picture.bmp", TFailure::InvalidGraphic,
                                 Writes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0,
                                         0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 3,
                                         0,    0,   0,   2,   8,    2,    0,    0,    0})},
                    TBadFileCase{"HeaderOnly", "header.bmp", TFailure::InvalidGraphic,
                                 Writes(FirstBytesOfGood(54))},
                    TBadFileCase{"Truncated", "truncated.bmp", TFailure::InvalidGraphic,
                                 Writes(FirstBytesOfGood(54 + 14))},
                    TBadFileCase{"NoPixels", "nothing.bmp", TFailure::InvalidGraphic,
                                 Writes(bmp::Encode24(bmp::Image(0, 0, {})))}),
    [](const testing::TestParamInfo<TBadFileCase>& Info) { return Info.param.Name; });

}  // namespace
