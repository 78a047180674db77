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

// Called by make_icon: the bytes of a PNG file of Picture (8-bit RGBA, no interlacing),
// written by libpng. Throws std::invalid_argument if Bytes does not hold Width x Height pixels
// or a size is not positive, std::runtime_error if libpng cannot write it.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(const RgbaImage& Picture);

}  // namespace png
