// BMP files made field by field, so that a test or a fuzz seed can say exactly what a header
// claims, right or wrong. Shared by the fuzzer's seed maker and the picture loader's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace bmp_builder {

// Compression codes of the info header.
constexpr std::uint32_t Rgb = 0;
constexpr std::uint32_t Rle8 = 1;
constexpr std::uint32_t Rle4 = 2;
constexpr std::uint32_t Bitfields = 3;  // in an OS/2 2.x header (64 bytes) this code means Huffman

// Sizes of the info headers in use: OS/2 1.x core, Windows 3.x, V2, V3, OS/2 2.x, V4, V5.
constexpr std::uint32_t CoreHeader = 12;
constexpr std::uint32_t InfoHeader = 40;
constexpr std::uint32_t V3Header = 56;
constexpr std::uint32_t Os2Header = 64;
constexpr std::uint32_t V4Header = 108;
constexpr std::uint32_t V5Header = 124;

struct PaletteEntry {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  std::uint8_t Reserved = 0;  // written in 4-byte entries only
};

// Everything a file says, as it says it. Nothing is checked: wrong values are the point.
struct Fields {
  std::uint32_t InfoSize = InfoHeader;
  std::int32_t Width = 1;   // a core header keeps only the low 16 bits
  std::int32_t Height = 1;  // negative: rows stored top row first
  std::uint16_t Planes = 1;
  std::uint16_t Bits = 24;
  std::uint32_t Compression = Rgb;
  std::uint32_t ColorsUsed = 0;
  // Colour masks (red, green, blue and maybe alpha): inside a header of 52 bytes or more,
  // otherwise right after the 40-byte header.
  std::vector<std::uint32_t> Masks;
  std::vector<PaletteEntry> Palette;         // 3 bytes an entry after a core header, else 4
  std::vector<std::uint8_t> Pixels;          // the pixel data as stored
  std::optional<std::uint32_t> PixelOffset;  // default: right after the palette
  std::optional<std::uint32_t> FileSize;     // default: the true size
};

// BMP fields are little-endian whatever the machine.
inline void PutLittleEndian(std::vector<std::uint8_t>& Bytes, std::uint32_t Value, int Size) {
  for (int I = 0; I < Size; ++I) {
    Bytes.push_back(static_cast<std::uint8_t>(Value >> (8U * static_cast<unsigned>(I))));
  }
}

// The whole file: file header, info header, masks, palette, pixels.
inline std::vector<std::uint8_t> Bytes(const Fields& File) {
  std::vector<std::uint8_t> Info;
  auto Put = [&Info](std::uint32_t Value, int Size) { PutLittleEndian(Info, Value, Size); };
  Put(File.InfoSize, 4);
  const bool Core = File.InfoSize == CoreHeader;
  if (Core) {
    Put(static_cast<std::uint32_t>(File.Width) & 0xFFFFU, 2);
    Put(static_cast<std::uint32_t>(File.Height) & 0xFFFFU, 2);
    Put(File.Planes, 2);
    Put(File.Bits, 2);
  } else {
    Put(static_cast<std::uint32_t>(File.Width), 4);
    Put(static_cast<std::uint32_t>(File.Height), 4);
    Put(File.Planes, 2);
    Put(File.Bits, 2);
    Put(File.Compression, 4);
    Put(static_cast<std::uint32_t>(File.Pixels.size()), 4);
    Put(2835, 4);  // 72 dpi
    Put(2835, 4);
    Put(File.ColorsUsed, 4);
    Put(0, 4);  // important colours
    const bool MasksInside = File.InfoSize >= 52 && File.InfoSize != Os2Header;
    for (const std::uint32_t Mask : File.Masks) {
      if (MasksInside && Info.size() + 4 > File.InfoSize) {
        break;
      }
      Put(Mask, 4);
    }
    if (MasksInside || File.Masks.empty()) {
      Info.resize(File.InfoSize, 0);  // the rest of a longer header, or a cut-off short one
    }
  }
  for (const PaletteEntry& Entry : File.Palette) {
    Info.insert(Info.end(), {Entry.B, Entry.G, Entry.R});
    if (!Core) {
      Info.push_back(Entry.Reserved);
    }
  }

  constexpr std::uint32_t FileHeaderSize = 14;
  const auto DataOffset = static_cast<std::uint32_t>(FileHeaderSize + Info.size());
  const std::uint32_t Offset = File.PixelOffset.value_or(DataOffset);
  std::vector<std::uint8_t> Out{'B', 'M'};
  PutLittleEndian(
      Out, File.FileSize.value_or(DataOffset + static_cast<std::uint32_t>(File.Pixels.size())), 4);
  PutLittleEndian(Out, 0, 4);  // reserved
  PutLittleEndian(Out, Offset, 4);
  Out.insert(Out.end(), Info.begin(), Info.end());
  Out.insert(Out.end(), File.Pixels.begin(), File.Pixels.end());
  return Out;
}

// Rows of pixel bytes as an uncompressed file stores them: each padded to a multiple of 4.
inline std::vector<std::uint8_t> PaddedRows(const std::vector<std::vector<std::uint8_t>>& Rows) {
  std::vector<std::uint8_t> Out;
  for (const std::vector<std::uint8_t>& Row : Rows) {
    Out.insert(Out.end(), Row.begin(), Row.end());
    Out.resize((Out.size() + 3) / 4 * 4, 0);
  }
  return Out;
}

// The first Count bytes of Bytes: a file cut off.
inline std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> Bytes, std::size_t Count) {
  Bytes.resize(Count);
  return Bytes;
}

}  // namespace bmp_builder
