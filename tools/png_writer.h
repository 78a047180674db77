#pragma once
#include <cstdint>
#include <vector>

namespace png {

// A picture with straight (not premultiplied) alpha: Width x Height pixels, row-major, top row
// first, four bytes a pixel in the order R, G, B, A.
struct RgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Bytes;
};

// The bytes of a PNG file of Picture (8-bit RGBA, no interlacing). The image data is zlib
// stored blocks, uncompressed: every PNG reader takes them, and the icons are small. Throws
// std::invalid_argument if Bytes does not hold Width x Height pixels or a size is not positive.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(const RgbaImage& Picture);

}  // namespace png
