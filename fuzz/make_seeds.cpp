// make_bmp_seeds OUTPUT_DIR
//
// Writes the fuzzer's seed corpus: one small, valid picture for each way of storing pixels the
// loader reads (1, 2, 4, 8 bits with a palette, RLE8 and RLE4, 16 bits 5-5-5 and 5-6-5, 24 bits,
// 32 bits with and without masks, rows stored either way, OS/2 and the longer Windows headers).
// Small pictures keep the fuzzer's inputs short and its runs fast.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bmp_writer.h"
#include "support/bmp_builder.h"

namespace {

using bmp_builder::Fields;
using bmp_builder::PaddedRows;
using bmp_builder::PaletteEntry;
using Bytes = std::vector<std::uint8_t>;

constexpr int Width = 6;
constexpr int Height = 4;

// A different colour in every entry.
std::vector<PaletteEntry> Palette(int Count) {
  std::vector<PaletteEntry> Entries;
  Entries.reserve(static_cast<std::size_t>(Count));
  for (int I = 0; I < Count; ++I) {
    Entries.push_back({static_cast<std::uint8_t>(I * 37), static_cast<std::uint8_t>(255 - I * 11),
                       static_cast<std::uint8_t>(I * 91)});
  }
  return Entries;
}

// Palette indices of pixel (X, Y), for a palette of Count colours.
std::uint8_t Index(int X, int Y, int Count) {
  return static_cast<std::uint8_t>((X + 2 * Y) % Count);
}

// Rows of indices packed Bits to a byte, high bits first, bottom row first.
Bytes PackedRows(int Bits, bool TopDown = false) {
  std::vector<Bytes> Rows;
  for (int Row = 0; Row < Height; ++Row) {
    const int Y = TopDown ? Row : Height - 1 - Row;
    Bytes Packed((Width * Bits + 7) / 8, 0);
    for (int X = 0; X < Width; ++X) {
      const int Shift = 8 - Bits - (X * Bits) % 8;
      Packed[static_cast<std::size_t>(X * Bits / 8)] |=
          static_cast<std::uint8_t>(Index(X, Y, 1 << Bits) << static_cast<unsigned>(Shift));
    }
    Rows.push_back(Packed);
  }
  return PaddedRows(Rows);
}

Fields Paletted(int Bits) {
  Fields File;
  File.Width = Width;
  File.Height = Height;
  File.Bits = static_cast<std::uint16_t>(Bits);
  File.Palette = Palette(1 << Bits);
  File.Pixels = PackedRows(Bits);
  return File;
}

// Rows of Bytes-per-pixel little-endian values, bottom row first.
Bytes DirectRows(int BytesPerPixel, std::uint32_t (*Pixel)(int X, int Y)) {
  std::vector<Bytes> Rows;
  for (int Y = Height - 1; Y >= 0; --Y) {
    Bytes Row;
    for (int X = 0; X < Width; ++X) {
      bmp_builder::PutLittleEndian(Row, Pixel(X, Y), BytesPerPixel);
    }
    Rows.push_back(Row);
  }
  return PaddedRows(Rows);
}

std::uint32_t Pixel555(int X, int Y) {
  return static_cast<std::uint32_t>(((X * 5) << 10) | ((Y * 7) << 5) | (31 - X));
}
std::uint32_t Pixel565(int X, int Y) {
  return static_cast<std::uint32_t>(((X * 5) << 11) | ((Y * 15) << 5) | (31 - X));
}
std::uint32_t Pixel32(int X, int Y) {
  // The fourth byte varies too: it is no alpha unless a mask says so.
  return (static_cast<std::uint32_t>(X * 40) << 16U) | (static_cast<std::uint32_t>(Y * 60) << 8U) |
         static_cast<std::uint32_t>(200 - X * 30) | (static_cast<std::uint32_t>(X * Y * 20) << 24U);
}

Fields Direct(int Bits, std::uint32_t Compression, std::vector<std::uint32_t> Masks, Bytes Pixels) {
  Fields File;
  File.Width = Width;
  File.Height = Height;
  File.Bits = static_cast<std::uint16_t>(Bits);
  File.Compression = Compression;
  File.Masks = std::move(Masks);
  File.Pixels = std::move(Pixels);
  return File;
}

bmp::Image Picture24() {
  bmp::Image Image(Width, Height, {});
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) {
      Image.At(X, Y) = {static_cast<std::uint8_t>(X * 40), static_cast<std::uint8_t>(Y * 60),
                        static_cast<std::uint8_t>(255 - X * Y * 10)};
    }
  }
  return Image;
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
  std::vector<std::pair<std::string, Bytes>> Out;
  auto Add = [&Out](std::string Name, const Fields& File) {
    Out.emplace_back(std::move(Name), bmp_builder::Bytes(File));
  };

  Out.emplace_back("rgb24.bmp", bmp::Encode24(Picture24()));
  for (const int Bits : {1, 2, 4, 8}) {
    Add("pal" + std::to_string(Bits) + ".bmp", Paletted(Bits));
  }
  Fields FewColours = Paletted(8);
  FewColours.Palette = Palette(12);
  FewColours.ColorsUsed = 12;
  for (std::uint8_t& Byte : FewColours.Pixels) {
    Byte %= 12;
  }
  Add("pal8-12colours.bmp", FewColours);

  Fields TopDown = Paletted(8);
  TopDown.Height = -Height;
  TopDown.Pixels = PackedRows(8, /*TopDown=*/true);
  Add("pal8-topdown.bmp", TopDown);
  Fields TopDown24 = Direct(24, bmp_builder::Rgb, {}, {});
  TopDown24.Height = -Height;
  TopDown24.Pixels =
      DirectRows(3, [](int X, int Y) { return Pixel32(X, Height - 1 - Y) & 0xFFFFFFU; });
  Add("rgb24-topdown.bmp", TopDown24);

  // Every RLE code: runs, absolute runs (an odd one with its pad byte), end of line, a delta
  // that skips a row, end of picture.
  Fields Rle8 = Paletted(8);
  Rle8.Compression = bmp_builder::Rle8;
  Rle8.Pixels = {6, 1, 0, 0, 0, 3, 2, 3, 1, 0, 3, 2, 0, 0, 0, 2, 2, 1, 4, 3, 0, 1};
  Add("rle8.bmp", Rle8);
  Fields Rle4 = Paletted(4);
  Rle4.Compression = bmp_builder::Rle4;
  Rle4.Pixels = {6,    0x12, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 1,
                 0x30, 0,    0, 0, 2, 1, 1,    4,    0x45, 0, 1};
  Add("rle4.bmp", Rle4);

  Add("rgb16-555.bmp", Direct(16, bmp_builder::Rgb, {}, DirectRows(2, Pixel555)));
  Add("rgb16-565.bmp",
      Direct(16, bmp_builder::Bitfields, {0xF800, 0x07E0, 0x001F}, DirectRows(2, Pixel565)));
  Add("rgb32.bmp", Direct(32, bmp_builder::Rgb, {}, DirectRows(4, Pixel32)));
  Fields Alpha = Direct(32, bmp_builder::Bitfields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000U},
                        DirectRows(4, Pixel32));
  Alpha.InfoSize = bmp_builder::V3Header;
  Add("rgba32-v3.bmp", Alpha);
  Fields V5 = Direct(32, bmp_builder::Bitfields, {0xFF, 0xFF00, 0xFF0000}, DirectRows(4, Pixel32));
  V5.InfoSize = bmp_builder::V5Header;
  Add("rgb32-v5.bmp", V5);
  Fields V4 = Paletted(8);
  V4.InfoSize = bmp_builder::V4Header;
  Add("pal8-v4.bmp", V4);

  Fields Core = Paletted(8);
  Core.InfoSize = bmp_builder::CoreHeader;
  Add("os2-pal8.bmp", Core);
  Fields Core24 = Direct(24, bmp_builder::Rgb, {}, DirectRows(3, Pixel32));
  Core24.InfoSize = bmp_builder::CoreHeader;
  Add("os2-rgb24.bmp", Core24);
  Fields Os2v2 = Paletted(4);
  Os2v2.InfoSize = bmp_builder::Os2Header;
  Add("os2v2-pal4.bmp", Os2v2);

  // The loader's size limits, from both sides: the widest picture it takes (8192 pixels, in
  // runs of 255) and one pixel wider; and a header of one row more than the 16 M pixels it
  // takes (4096 x 4097) over data enough for its runs (132 kB), which only the pixel limit
  // refuses. Refused at once, so the fuzzer stays fast while it mutates them.
  auto Runs = [](int Width, int Height) {
    Bytes Data;
    for (int Row = 0; Row < Height; ++Row) {
      for (int Left = Width; Left > 0; Left -= 255) {
        Data.push_back(static_cast<std::uint8_t>(std::min(Left, 255)));
        Data.push_back(static_cast<std::uint8_t>(Row % 4));
      }
      Data.insert(Data.end(), {0, 0});
    }
    Data.insert(Data.end(), {0, 1});
    return Data;
  };
  Fields Widest = Paletted(8);
  Widest.Compression = bmp_builder::Rle8;
  Widest.Width = 8192;
  Widest.Height = 2;
  Widest.Pixels = Runs(Widest.Width, Widest.Height);
  Add("rle8-widest.bmp", Widest);
  Fields TooWide = Widest;
  TooWide.Width = 8193;
  Add("rle8-too-wide.bmp", TooWide);
  Fields TooMany = Paletted(8);
  TooMany.Compression = bmp_builder::Rle8;
  TooMany.Width = 4096;
  TooMany.Height = 4097;
  TooMany.Pixels = Runs(TooMany.Width, 2048);  // then end-of-line codes up to 132 kB
  TooMany.Pixels.resize(std::size_t{132} * 1024, 0);
  Add("rle8-too-many-pixels.bmp", TooMany);
  return Out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_bmp_seeds OUTPUT_DIR\n";
    return 2;
  }
  try {
    const std::filesystem::path Directory = argv[1];
    std::filesystem::create_directories(Directory);
    for (const auto& [Name, Content] : Seeds()) {
      bmp::WriteBytes(Directory / Name, Content);
    }
  } catch (const std::exception& Error) {
    std::cerr << "make_bmp_seeds: " << Error.what() << '\n';
    return 1;
  }
  return 0;
}
