/*
 * Turns raw RGBA pixels into a PNG file in memory through libpng's simplified API, with every
 * failure thrown as an exception.
 */
#include "png_writer.h"

#include <png.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace png {

std::vector<std::uint8_t> EncodePng(const RgbaImage& Picture) {
  // libpng is not told how long Bytes is, so a short buffer would be read past its end; 16 x 16
  // pixels need exactly 1024 bytes.
  if (Picture.Width <= 0 || Picture.Height <= 0 ||
      Picture.Bytes.size() !=
          static_cast<std::size_t>(Picture.Width) * static_cast<std::size_t>(Picture.Height) * 4) {
    throw std::invalid_argument("EncodePng: the pixels do not match the size");
  }
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = static_cast<png_uint_32>(Picture.Width);
  Image.height = static_cast<png_uint_32>(Picture.Height);
  Image.format = PNG_FORMAT_RGBA;
  // First the size the file needs, then the file itself.
  png_alloc_size_t Size = 0;
  if (png_image_write_to_memory(&Image, nullptr, &Size, 0, Picture.Bytes.data(), 0, nullptr) == 0) {
    throw std::runtime_error(std::string("libpng: ") + Image.message);
  }
  std::vector<std::uint8_t> File(Size);
  // Size goes in as the capacity of File and comes back as the bytes written; row stride 0 means
  // rows without gaps.
  if (png_image_write_to_memory(&Image, File.data(), &Size, 0, Picture.Bytes.data(), 0, nullptr) ==
      0) {
    throw std::runtime_error(std::string("libpng: ") + Image.message);
  }
  File.resize(Size);
  return File;
}

}  // namespace png
