/*
 * Loads a whole BMP file into memory, checks its header fields and copies the pixels into a
 * bmp::Image whose row 0 is the top one. Header numbers go through LittleEndian, which makes the
 * result the same on any machine.
 */
#include "support/bmp_reader.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace test_support {

namespace {

// Goes from the highest byte down, shifting as it goes: 20 03 00 00 in hex gives 0x320, which is
// 800.
std::uint32_t LittleEndian(const std::vector<std::uint8_t>& Bytes, std::size_t Offset, int Size) {
  std::uint32_t Value = 0;
  for (int Index = Size - 1; Index >= 0; --Index) {
    Value = (Value << 8U) | Bytes.at(Offset + static_cast<std::size_t>(Index));
  }
  return Value;
}

}  // namespace

bmp::Image ReadBmp24(const std::filesystem::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  const std::vector<std::uint8_t> Bytes{std::istreambuf_iterator<char>(File),
                                        std::istreambuf_iterator<char>()};
  // The size test comes first, so the header reads after it stay inside the 14 + 40 bytes. A file
  // that cannot be opened reads as empty and fails here too.
  if (Bytes.size() < 54 || Bytes[0] != 'B' || Bytes[1] != 'M' || LittleEndian(Bytes, 28, 2) != 24 ||
      LittleEndian(Bytes, 30, 4) != 0) {
    throw std::runtime_error(Path.string() + " is not a 24-bit uncompressed BMP");
  }
  const auto Offset = LittleEndian(Bytes, 10, 4);
  const auto Width = static_cast<int>(LittleEndian(Bytes, 18, 4));
  const auto SignedHeight = static_cast<std::int32_t>(LittleEndian(Bytes, 22, 4));
  const int Height = SignedHeight < 0 ? -SignedHeight : SignedHeight;
  // Rows are padded to a multiple of 4 bytes: a width of 3 takes 9 bytes, stored as 12.
  const std::size_t Stride = (static_cast<std::size_t>(Width) * 3 + 3) / 4 * 4;
  bmp::Image Picture(Width, Height, {});
  for (int Y = 0; Y < Height; ++Y) {
    // Positive heights store the bottom row first.
    const int Row = SignedHeight < 0 ? Y : Height - 1 - Y;
    const std::size_t Start = Offset + static_cast<std::size_t>(Row) * Stride;
    for (int X = 0; X < Width; ++X) {
      const std::size_t At = Start + static_cast<std::size_t>(X) * 3;
      // The file stores blue, green, red.
      Picture.At(X, Y) = {Bytes.at(At + 2), Bytes.at(At + 1), Bytes.at(At)};
    }
  }
  return Picture;
}

}  // namespace test_support
