// Broken, odd and hostile picture files, written by the tests themselves, and what loading
// each does: it is refused with the message the user sees, which names the file, or it loads
// and draws. Missing files, directories, text, PNG and the simplest cut-off 24-bit files are in
// graphics_test.cpp (LoadBadFile); the inputs the fuzzer found are replayed at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "bmp_writer.h"
#include "graphics/graphics.h"
#include "support/bmp_builder.h"
#include "support/case_names.h"
#include "support/scratch_directory.h"

namespace {

using bmp_builder::Fields;
using bmp_builder::PaddedRows;
using bmp_builder::PaletteEntry;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t MaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MinInt = std::numeric_limits<std::int32_t>::min();

// Pictures are written as rows of letters, top row first, one colour a letter.
struct TLetter {
  char Letter;
  std::uint8_t R, G, B;
};
constexpr auto Letters = std::to_array<TLetter>({
    {'r', 255, 0, 0},
    {'g', 0, 255, 0},
    {'b', 0, 0, 255},
    {'w', 255, 255, 255},
    {'k', 0, 0, 0},
    {'y', 250, 240, 10},
    {'p', 10, 20, 30},
    {'q', 200, 100, 50},
    {'.', 1, 2, 3},  // the canvas behind a drawn picture
});

TColor ColorOf(char Letter) {
  for (const TLetter& Entry : Letters) {
    if (Entry.Letter == Letter) {
      return RGBToColor(Entry.R, Entry.G, Entry.B);
    }
  }
  throw std::invalid_argument(std::string("no colour for letter ") + Letter);
}

std::vector<std::string> LettersOf(const TBitmap& Bitmap) {
  std::vector<std::string> Rows;
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    std::string Row;
    for (int X = 0; X < Bitmap.Width(); ++X) {
      const TColor Color = Bitmap.Canvas.Pixels(X, Y);
      char Found = '?';
      for (const TLetter& Entry : Letters) {
        if (RGBToColor(Entry.R, Entry.G, Entry.B) == Color) {
          Found = Entry.Letter;
        }
      }
      Row += Found;
    }
    Rows.push_back(Row);
  }
  return Rows;
}

// A palette of the colours of Colours' letters, in order.
std::vector<PaletteEntry> Palette(const std::string& Colours) {
  std::vector<PaletteEntry> Entries;
  for (const char Letter : Colours) {
    const TColor Color = ColorOf(Letter);
    Entries.push_back({static_cast<std::uint8_t>(Color), static_cast<std::uint8_t>(Color >> 8U),
                       static_cast<std::uint8_t>(Color >> 16U)});
  }
  return Entries;
}

// A picture with a palette; Rows are as stored (bottom row first), before padding.
Fields Paletted(int Width, int Height, int Bits, const std::string& Colours,
                const std::vector<Bytes>& Rows) {
  Fields File;
  File.Width = Width;
  File.Height = Height;
  File.Bits = static_cast<std::uint16_t>(Bits);
  File.Palette = Palette(Colours);
  File.ColorsUsed = static_cast<std::uint32_t>(Colours.size());
  File.Pixels = PaddedRows(Rows);
  return File;
}

// The 3 x 2 picture {"rgb", "bwr"} with a palette of 4 colours, at 8 bits a pixel.
Fields Pal8() { return Paletted(3, 2, 8, "rgbw", {{2, 3, 0}, {0, 1, 2}}); }

// The same with RLE8 data: Data is the coded stream, bottom row first.
Fields Rle(std::uint32_t Compression, int Width, int Height, const std::string& Colours,
           Bytes Data) {
  Fields File = Paletted(Width, Height, Compression == bmp_builder::Rle8 ? 8 : 4, Colours, {});
  File.Compression = Compression;
  File.Pixels = std::move(Data);
  return File;
}

// Direct colour: one little-endian value of Bits a pixel each, rows as stored.
Fields Direct(int Width, int Height, int Bits,
              const std::vector<std::vector<std::uint32_t>>& Rows) {
  std::vector<Bytes> Stored;
  for (const std::vector<std::uint32_t>& Row : Rows) {
    Bytes Out;
    for (const std::uint32_t Pixel : Row) {
      bmp_builder::PutLittleEndian(Out, Pixel, Bits / 8);
    }
    Stored.push_back(Out);
  }
  Fields File;
  File.Width = Width;
  File.Height = Height;
  File.Bits = static_cast<std::uint16_t>(Bits);
  File.Pixels = PaddedRows(Stored);
  return File;
}

// 0xAARRGGBB of a letter's colour with Alpha in the fourth byte.
std::uint32_t Argb(char Letter, std::uint8_t Alpha) {
  const TColor Color = ColorOf(Letter);
  return (static_cast<std::uint32_t>(Alpha) << 24U) | ((Color & 0xFFU) << 16U) | (Color & 0xFF00U) |
         ((Color >> 16U) & 0xFFU);
}

// A 24-bit 3 x 2 file whose header claims Width x Height.
Fields Claims(std::int32_t Width, std::int32_t Height, int Bits = 24) {
  Fields File = Direct(3, 2, 24, {{0, 0, 0}, {0, 0, 0}});
  File.Width = Width;
  File.Height = Height;
  File.Bits = static_cast<std::uint16_t>(Bits);
  return File;
}

Bytes Good24() {
  bmp::Image Image(3, 2, {255, 0, 0});
  Image.At(1, 1) = {0, 0, 255};
  return bmp::Encode24(Image);
}

enum class TOutcome { OpenError, FormatError, Loads };

struct TMalformedCase {
  const char* Name;
  Bytes Content;
  TOutcome Outcome = TOutcome::FormatError;
  std::vector<std::string> Picture;  // when it loads: its pixels, top row first
};

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

TMalformedCase Refused(const char* Name, const Fields& File) {
  return {Name, bmp_builder::Bytes(File), TOutcome::FormatError, {}};
}
TMalformedCase Refused(const char* Name, Bytes Content) {
  return {Name, std::move(Content), TOutcome::FormatError, {}};
}
TMalformedCase Loads(const char* Name, const Fields& File, std::vector<std::string> Picture) {
  return {Name, bmp_builder::Bytes(File), TOutcome::Loads, std::move(Picture)};
}

template <class TChange>
Fields With(Fields File, TChange Change) {
  Change(File);
  return File;
}

Bytes Cut(const Fields& File, std::size_t Missing) {
  const Bytes Whole = bmp_builder::Bytes(File);
  return bmp_builder::Cut(Whole, Whole.size() - Missing);
}

std::vector<TMalformedCase> Cases() {
  using bmp_builder::Rle4;
  using bmp_builder::Rle8;
  const Fields Pal4 = Paletted(3, 2, 4, "rgbw", {{0x23, 0x00}, {0x01, 0x20}});
  const Fields Pal1 = Paletted(3, 2, 1, "rb", {{0xA0}, {0x40}});
  const Fields Rgb16 = Direct(3, 2, 16, {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0, 0x7C00}});
  const Fields Rgb32 = Direct(
      3, 2, 32,
      {{Argb('b', 0), Argb('w', 0), Argb('r', 0)}, {Argb('r', 0), Argb('g', 0), Argb('b', 0)}});
  Fields Core = Pal8();
  Core.InfoSize = bmp_builder::CoreHeader;
  Fields Core24 = Direct(3, 2, 24, {{0, 0, 0}, {0, 0, 0}});
  Core24.InfoSize = bmp_builder::CoreHeader;

  return {
      // Cut off anywhere before the last pixel.
      Refused("FileHeaderCut", bmp_builder::Cut(Good24(), 10)),
      Refused("FileHeaderOnly", bmp_builder::Cut(Good24(), 14)),
      Refused("InfoHeaderCut", bmp_builder::Cut(Good24(), 14 + 20)),
      Refused("CoreHeaderCut", bmp_builder::Cut(bmp_builder::Bytes(Core), 14 + 8)),
      Refused("PaletteCut", bmp_builder::Cut(bmp_builder::Bytes(Pal8()), 14 + 40 + 6)),
      Refused("Pal8RowCut", Cut(Pal8(), 2)),
      Refused("Pal4RowCut", Cut(Pal4, 4)),
      Refused("Pal1RowCut", Cut(Pal1, 4)),
      Refused("Rgb16RowCut", Cut(Rgb16, 4)),
      Refused("Rgb32RowCut", Cut(Rgb32, 1)),
      Refused("Rgb16LastPaddingMissing", Cut(Rgb16, 2)),
      Refused("Core24RowCut", Cut(Core24, 4)),
      Refused("BitfieldMasksCut",
              bmp_builder::Cut(bmp_builder::Bytes(With(Rgb16,
                                                       [](Fields& F) {
                                                         F.Compression = bmp_builder::Bitfields;
                                                         F.Masks = {0xF800, 0x07E0, 0x001F};
                                                       })),
                               14 + 40 + 6)),
      Refused("PixelsBeyondTheEnd", With(Pal8(), [](Fields& F) { F.PixelOffset = 5000; })),
      Refused("Rle8CutInAnAbsoluteRun", Rle(Rle8, 3, 2, "rgbw", {0, 3, 1})),
      Refused("Rle8WithoutEndOfPicture", Rle(Rle8, 3, 2, "rgbw", {3, 1, 0, 0, 3, 2})),
      Refused("Rle4CutInARun", Rle(Rle4, 3, 2, "rgbw", {3})),

      // Sizes that no picture has.
      Refused("WidthZero", Claims(0, 2)),
      Refused("HeightZero", Claims(3, 0)),
      Refused("WidthNegative", Claims(-3, 2)),
      Refused("WidthLowest", Claims(MinInt, 2)),
      Refused("HeightLowest", Claims(3, MinInt)),
      Refused("CoreWidthZero", With(Core, [](Fields& F) { F.Width = 0; })),

      // Huge sizes in a tiny file: refused before any pixel memory is taken.
      Refused("Huge24", Claims(30000, 30000)),
      Refused("Huge32", Claims(23000, 23000, 32)),
      Refused("Huge1", Claims(MaxInt, MaxInt, 1)),
      Refused("WidestRow", Claims(MaxInt, 1)),
      Refused("TallestColumn", Claims(1, MaxInt, 8)),
      Refused("TallestTopDown", Claims(1, -MaxInt, 8)),
      Refused("HugeCore", With(Core,
                               [](Fields& F) {
                                 F.Width = 0xFFFF;
                                 F.Height = 0xFFFF;
                               })),
      Refused("HugeRle8", Rle(Rle8, 60000, 60000, "rgbw", {0, 1})),
      Refused("HugeRle4", Rle(Rle4, 40000, 40000, "rgbw", {0, 1})),
      // Legal codes, but a picture of 2000 x 2000 almost all skipped, not coded.
      Refused("MostlySkippedRle8", Rle(Rle8, 2000, 2000, "rgbw", {255, 1, 0, 1})),

      // Bit depths and compressions that are not decoded.
      Refused("Bits0", With(Pal8(), [](Fields& F) { F.Bits = 0; })),
      Refused("Bits3", With(Pal8(), [](Fields& F) { F.Bits = 3; })),
      Refused("Bits9", With(Pal8(), [](Fields& F) { F.Bits = 9; })),
      Refused("Bits64", Claims(3, 2, 64)),
      Refused("Bits65535", Claims(3, 2, 0xFFFF)),
      Refused("Jpeg", With(Claims(3, 2), [](Fields& F) { F.Compression = 4; })),
      Refused("Png", With(Claims(3, 2), [](Fields& F) { F.Compression = 5; })),
      Refused("AlphaBitfields", With(Rgb32,
                                     [](Fields& F) {
                                       F.Compression = 6;
                                       F.Masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000U};
                                     })),
      Refused("Compression7", With(Pal8(), [](Fields& F) { F.Compression = 7; })),
      Refused("CompressionHighest", With(Pal8(), [](Fields& F) { F.Compression = 0xFFFFFFFFU; })),
      Refused("Os2Huffman", With(Paletted(3, 2, 1, "rb", {{0xA0}, {0x40}}),
                                 [](Fields& F) {
                                   F.InfoSize = bmp_builder::Os2Header;
                                   F.Compression = 3;
                                 })),
      Refused("Rle8At24Bits", With(Rle(Rle8, 3, 2, "rgbw", {3, 1, 0, 1}),
                                   [](Fields& F) {
                                     F.Bits = 24;
                                     F.Palette.clear();
                                   })),
      Refused("BitfieldsAt8Bits", With(Pal8(),
                                       [](Fields& F) {
                                         F.Compression = bmp_builder::Bitfields;
                                         F.Masks = {0xE0, 0x1C, 0x03};
                                       })),
      Refused("Rle4At8Bits",
              With(Rle(Rle4, 3, 2, "rgbw", {3, 0x12, 0, 1}), [](Fields& F) { F.Bits = 8; })),
      Refused("InfoSize16", With(Pal8(), [](Fields& F) { F.InfoSize = 16; })),
      Refused("InfoSize0", With(Pal8(), [](Fields& F) { F.InfoSize = 0; })),

      // Colours the palette does not have, whichever way the pixels are stored.
      Refused("Pal8IndexBeyondPalette", Paletted(3, 2, 8, "rgbw", {{2, 3, 0}, {0, 4, 2}})),
      Refused("Pal4IndexBeyondPalette", Paletted(3, 2, 4, "rgbw", {{0x23, 0x00}, {0x05, 0x20}})),
      Refused("Pal1IndexBeyondPalette", Paletted(3, 2, 1, "r", {{0x00}, {0x40}})),
      Refused("Rle8IndexBeyondPalette", Rle(Rle8, 3, 2, "rgbw", {3, 1, 0, 0, 2, 9, 1, 0, 0, 1})),
      Refused("Rle4IndexBeyondPalette", Rle(Rle4, 3, 2, "rgbw", {3, 0x12, 0, 0, 3, 0x37, 0, 1})),

      // Odd but readable: what fits is drawn, the rest is left out.
      Loads("Rle8RunPastTheRow", Rle(Rle8, 3, 2, "rgbw", {5, 1, 0, 0, 3, 2, 0, 1}), {"bbb", "ggg"}),
      Loads("Rle8AbsoluteRunPastTheRow",
            Rle(Rle8, 3, 2, "rgbw", {0, 5, 1, 2, 1, 2, 1, 0, 0, 0, 3, 3, 0, 1}), {"www", "gbg"}),
      Loads("Rle8RowsPastTheTop",
            Rle(Rle8, 3, 2, "rgbw", {3, 1, 0, 0, 3, 2, 0, 0, 3, 3, 0, 0, 3, 3, 0, 1}),
            {"bbb", "ggg"}),
      Loads("Rle8DeltaPastTheTop", Rle(Rle8, 3, 2, "rgbw", {3, 1, 0, 2, 1, 200, 3, 3, 0, 1}),
            {"rrr", "ggg"}),
      Loads("Rle8DeltaPastTheRow", Rle(Rle8, 3, 2, "rgbw", {1, 1, 0, 2, 250, 0, 3, 3, 0, 1}),
            {"rrr", "grr"}),
      Loads("Rle8EndsEarly", Rle(Rle8, 3, 2, "rgbw", {2, 2, 0, 1}), {"rrr", "bbr"}),
      Loads("Rle4RunPastTheRow", Rle(Rle4, 3, 2, "rgbw", {7, 0x12, 0, 0, 3, 0x33, 0, 1}),
            {"www", "gbg"}),
      Loads("Rle4AbsoluteRunPastTheRow",
            Rle(Rle4, 3, 2, "rgbw", {0, 6, 0x23, 0x23, 0x23, 0, 0, 0, 3, 0x11, 0, 1}),
            {"ggg", "bwb"}),
      // SDL decodes into one block of rows: a run past the end of an upper row goes on at the
      // start of the row below it, never outside the picture.
      Loads("Rle8RunPastAnUpperRow", Rle(Rle8, 3, 2, "rgbw", {3, 1, 0, 0, 6, 2, 0, 1}),
            {"bbb", "bbg"}),
      // ... and a run long enough that starts above the top comes back into it.
      Loads("Rle8LongRunAboveTheTop",
            Rle(Rle8, 3, 2, "rgbw", {3, 1, 0, 0, 3, 2, 0, 0, 0, 0, 200, 3, 0, 1}), {"www", "www"}),
      // Top-down rows are not allowed with RLE; SDL reads them bottom-up.
      Loads(
          "Rle8TopDown",
          With(Rle(Rle8, 3, 2, "rgbw", {3, 1, 0, 0, 3, 2, 0, 1}), [](Fields& F) { F.Height = -2; }),
          {"bbb", "ggg"}),
      // Masks at 24 bits are unusual, but they are read: red and blue swap places here.
      Loads("BitfieldsAt24Bits",
            With(Direct(3, 2, 24,
                        {{Argb('r', 0), Argb('g', 0), Argb('b', 0)},
                         {Argb('b', 0), Argb('w', 0), Argb('r', 0)}}),
                 [](Fields& F) {
                   F.Compression = bmp_builder::Bitfields;
                   F.Masks = {0xFF, 0xFF00, 0xFF0000};
                 }),
            {"rwb", "bgr"}),
      Loads("FileSizeFieldWrong", With(Pal8(), [](Fields& F) { F.FileSize = 7; }), {"rgb", "bwr"}),
      Loads("PlanesNotOne", With(Pal8(), [](Fields& F) { F.Planes = 7; }), {"rgb", "bwr"}),
      Loads("ColoursUsedHuge", With(Pal8(), [](Fields& F) { F.ColorsUsed = 0x80000000U; }),
            {"rgb", "bwr"}),

      // A fourth byte is never alpha: the picture is drawn opaque, only its transparent colour
      // (that of its top-left pixel) is left out.
      Loads("Rgb32FourthByteNotZero",
            Direct(3, 2, 32,
                   {{Argb('b', 0xFF), Argb('q', 0x00), Argb('r', 0x80)},
                    {Argb('p', 0x01), Argb('g', 0x00), Argb('p', 0xFF)}}),
            {"pgp", "bqr"}),
      Loads("Rgba32AlphaMaskAllZero",
            With(Direct(3, 2, 32,
                        {{Argb('b', 0), Argb('q', 0), Argb('r', 0)},
                         {Argb('p', 0), Argb('g', 0), Argb('p', 0)}}),
                 [](Fields& F) {
                   F.InfoSize = bmp_builder::V3Header;
                   F.Compression = bmp_builder::Bitfields;
                   F.Masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000U};
                 }),
            {"pgp", "bqr"}),
      Loads("Rgba32AlphaMaskMixed",
            With(Direct(3, 2, 32,
                        {{Argb('b', 0x80), Argb('q', 0xFF), Argb('r', 0x00)},
                         {Argb('p', 0x00), Argb('g', 0x7F), Argb('p', 0xFF)}}),
                 [](Fields& F) {
                   F.InfoSize = bmp_builder::V5Header;
                   F.Compression = bmp_builder::Bitfields;
                   F.Masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000U};
                 }),
            {"pgp", "bqr"}),
  };
}

// Each test runs in a fresh directory of its own, which is also the working directory: the game
// loads its pictures by relative name.
class PictureFolder : public testing::Test {
 public:
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

 protected:
  PictureFolder() = default;
  ~PictureFolder() override = default;

 private:
  test_support::ScratchDirectory FDirectory{"fimbo-malformed"};
  test_support::WorkingDirectory FInside{FDirectory.Path()};
};

// The bitmap a failed load must leave alone.
void PaintBefore(TBitmap& Bitmap) {
  Bitmap.SetSize(2, 1);
  Bitmap.Canvas.SetPixel(0, 0, ColorOf('y'));
  Bitmap.Canvas.SetPixel(1, 0, ColorOf('q'));
}

// Draws Bitmap at (1, 1) on a canvas one pixel larger on every side, as the game draws a sprite
// (transparent in the colour of its top-left pixel) or the background (opaque).
std::vector<std::string> DrawnOnCanvas(TBitmap& Bitmap, bool AsSprite) {
  TBitmap Canvas(Bitmap.Width() + 2, Bitmap.Height() + 2);
  Canvas.Canvas.Brush.Color = ColorOf('.');
  Canvas.Canvas.FillRect({0, 0, Canvas.Width(), Canvas.Height()});
  Bitmap.TransparentColor = Bitmap.Canvas.Pixels(0, 0);
  Bitmap.Transparent = AsSprite;
  Canvas.Canvas.Draw(1, 1, Bitmap);
  return LettersOf(Canvas);
}

// What the canvas shows after DrawnOnCanvas.
std::vector<std::string> Framed(const std::vector<std::string>& Picture, bool AsSprite) {
  const char Hidden = Picture.at(0).at(0);
  std::vector<std::string> Rows{std::string(Picture[0].size() + 2, '.')};
  for (const std::string& Row : Picture) {
    std::string Shown = Row;
    for (char& Letter : Shown) {
      if (AsSprite && Letter == Hidden) {
        Letter = '.';
      }
    }
    Rows.push_back('.' + Shown + '.');
  }
  Rows.push_back(Rows.front());
  return Rows;
}

class MalformedPicture : public PictureFolder,
                         public testing::WithParamInterface<TMalformedCase> {};

TEST_P(MalformedPicture, IsRefusedNamingTheFileOrLoadsAndDraws) {
  const TMalformedCase& Case = GetParam();
  const std::string FileName = std::string(Case.Name) + ".bmp";
  bmp::WriteBytes(FileName, Case.Content);
  TBitmap Bitmap;
  PaintBefore(Bitmap);

  if (Case.Outcome == TOutcome::Loads) {
    ASSERT_NO_THROW(Bitmap.LoadFromFile(FileName));
    EXPECT_EQ(LettersOf(Bitmap), Case.Picture);
    for (const bool AsSprite : {true, false}) {
      EXPECT_EQ(DrawnOnCanvas(Bitmap, AsSprite), Framed(Case.Picture, AsSprite))
          << (AsSprite ? "as a sprite" : "opaque");
    }
    return;
  }
  try {
    Bitmap.LoadFromFile(FileName);
    ADD_FAILURE() << "loaded as " << Bitmap.Width() << " x " << Bitmap.Height();
  } catch (const Exception& Error) {
    EXPECT_EQ(typeid(Error), typeid(EInvalidGraphic));
    EXPECT_EQ(std::string(Error.what()), "Wrong image format: \"" + FileName + "\"");
  }
  EXPECT_EQ(LettersOf(Bitmap), (std::vector<std::string>{"yq"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedPicture, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TMalformedCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// The bound on huge sizes must not refuse a large picture whose file holds its pixels.
TEST_F(PictureFolder, LargePicturesWhoseFilesHoldThemLoad) {
  struct TLarge {
    const char* Name;
    Fields File;
  };
  // 2550 x 400 in runs of 255 pixels: the densest RLE8 coding there is.
  Bytes Runs;
  for (int Row = 0; Row < 400; ++Row) {
    for (int Run = 0; Run < 10; ++Run) {
      Runs.insert(Runs.end(), {255, 1});
    }
    Runs.insert(Runs.end(), {0, 0});
  }
  Runs.insert(Runs.end(), {0, 1});
  Fields Rle8 = Paletted(2550, 400, 8, "rg", {});
  Rle8.Compression = bmp_builder::Rle8;
  Rle8.Pixels = Runs;
  // 4000 x 3000 at 1 bit: each row exactly 500 bytes, the file no longer than it must be.
  Fields Pal1 = Paletted(4000, 3000, 1, "rg", {});
  Pal1.Pixels.assign(std::size_t{500} * 3000, 0xFF);
  Fields Rgb24 = Direct(1024, 768, 24, {});
  Rgb24.Pixels.assign(std::size_t{1024} * 3 * 768, 0);
  for (std::size_t I = 1; I < Rgb24.Pixels.size(); I += 3) {
    Rgb24.Pixels[I] = 255;
  }

  for (const TLarge& Large :
       {TLarge{"rle8.bmp", Rle8}, TLarge{"pal1.bmp", Pal1}, TLarge{"rgb24.bmp", Rgb24}}) {
    SCOPED_TRACE(Large.Name);
    bmp::WriteBytes(Large.Name, bmp_builder::Bytes(Large.File));
    TBitmap Bitmap;
    ASSERT_NO_THROW(Bitmap.LoadFromFile(Large.Name));
    EXPECT_EQ(Bitmap.Width(), Large.File.Width);
    EXPECT_EQ(Bitmap.Height(), Large.File.Height);
    const std::vector<TColor>& Pixels = Bitmap.Scanlines();
    EXPECT_EQ(std::count(Pixels.begin(), Pixels.end(), ColorOf('g')),
              static_cast<std::ptrdiff_t>(Pixels.size()));

    // One byte fewer than the rows need, and the same header is refused.
    if (Large.File.Compression == bmp_builder::Rgb) {
      bmp::WriteBytes(Large.Name, Cut(Large.File, 1));
      EXPECT_THROW(Bitmap.LoadFromFile(Large.Name), EInvalidGraphic);
    }
  }
}

// Every input the fuzzer found is kept in fuzz/regression/ and replayed here.
TEST(FuzzRegression, EveryFoundInputLoadsOrIsRefused) {
  const std::filesystem::path Folder = FIMBO_FUZZ_REGRESSION_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(Folder)) << Folder;
  int Replayed = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    if (!Entry.is_regular_file()) {
      continue;
    }
    const std::string Name = Entry.path().string();
    SCOPED_TRACE(Name);
    TBitmap Bitmap;
    try {
      Bitmap.LoadFromFile(Name);
      EXPECT_EQ(Bitmap.Scanlines().size(), static_cast<std::size_t>(Bitmap.Width()) *
                                               static_cast<std::size_t>(Bitmap.Height()));
      static_cast<void>(DrawnOnCanvas(Bitmap, true));
    } catch (const EInvalidGraphic& Error) {
      EXPECT_EQ(std::string(Error.what()), "Wrong image format: \"" + Name + "\"");
    }
    ++Replayed;
  }
  EXPECT_GT(Replayed, 0);
}

}  // namespace
