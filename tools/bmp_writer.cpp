/*
 * Keeps a small picture in memory and turns it into the bytes of an uncompressed BMP, which it can
 * also write to disk. Pixel access by coordinates goes through one bounds check, for drawing and
 * encoding alike. Encoding first checks the pixel count and the file size, then appends headers
 * and rows to a byte vector in file order through the little-endian helpers. Writing takes
 * finished bytes, so it serves other formats as well. Failures are reported as exceptions.
 */
#include "bmp_writer.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

namespace bmp {

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t PixelDataOffset = FileHeaderSize + InfoHeaderSize;
// 72 / 0.0254 = 2834.6, rounded up.
constexpr std::uint32_t PixelsPerMetre = 2835;  // 72 dpi, what most tools write

// BMP header fields are little-endian regardless of the machine we run on.
void PutU16(std::vector<std::uint8_t>& Bytes, std::uint16_t Value) {
  Bytes.push_back(static_cast<std::uint8_t>(Value & 0xFFU));
  Bytes.push_back(static_cast<std::uint8_t>(Value >> 8U));
}

// Lowest byte first: 54 becomes 36 00 00 00 in hex.
void PutU32(std::vector<std::uint8_t>& Bytes, std::uint32_t Value) {
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Bytes.push_back(static_cast<std::uint8_t>((Value >> static_cast<unsigned>(Shift)) & 0xFFU));
  }
}

// The cast to unsigned works modulo 2^32, so a negative value keeps its two's complement bits.
void PutI32(std::vector<std::uint8_t>& Bytes, std::int32_t Value) {
  PutU32(Bytes, static_cast<std::uint32_t>(Value));
}

std::string Coordinates(int X, int Y) {
  return "(" + std::to_string(X) + ", " + std::to_string(Y) + ")";
}

// Also guards against a Pixels vector that was resized behind the picture's back.
std::size_t CheckedIndex(const Image& Picture, int X, int Y) {
  // Both coordinates are checked before the index is formed: in a picture 4 wide, (5, 0) would
  // otherwise give index 5, which is pixel (1, 1).
  if (X < 0 || Y < 0 || X >= Picture.Width || Y >= Picture.Height) {
    throw std::out_of_range("bmp::Image::At: pixel " + Coordinates(X, Y) + " outside " +
                            std::to_string(Picture.Width) + " x " + std::to_string(Picture.Height));
  }
  // Widened before multiplying, so that a large picture does not overflow int.
  const auto Index = static_cast<std::size_t>(Y) * static_cast<std::size_t>(Picture.Width) +
                     static_cast<std::size_t>(X);
  if (Index >= Picture.Pixels.size()) {
    throw std::out_of_range("bmp::Image::At: pixel storage smaller than Width x Height");
  }
  return Index;
}

}  // namespace

Image::Image(int Width, int Height, Rgb Fill) : Width(Width), Height(Height) {
  // Must precede the assign below, where a negative size cast to size_t would become a huge count.
  if (Width < 0 || Height < 0) {
    throw std::invalid_argument("bmp::Image: negative size " + std::to_string(Width) + " x " +
                                std::to_string(Height));
  }
  Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), Fill);
}

Rgb& Image::At(int X, int Y) { return Pixels[CheckedIndex(*this, X, Y)]; }

const Rgb& Image::At(int X, int Y) const { return Pixels[CheckedIndex(*this, X, Y)]; }

// An empty or inverted rectangle paints nothing, as the loops never start. With Width 10, Left -2
// and Right 3 paint columns 0 to 2.
void Image::FillRect(int Left, int Top, int Right, int Bottom, Rgb Colour) {
  const int ClippedLeft = std::max(Left, 0);
  const int ClippedTop = std::max(Top, 0);
  const int ClippedRight = std::min(Right, Width);
  const int ClippedBottom = std::min(Bottom, Height);
  for (int Y = ClippedTop; Y < ClippedBottom; ++Y) {
    for (int X = ClippedLeft; X < ClippedRight; ++X) {
      At(X, Y) = Colour;
    }
  }
}

std::vector<std::uint8_t> Encode24(const Image& Picture) {
  if (Picture.Width < 0 || Picture.Height < 0) {
    throw std::invalid_argument("bmp::Encode24: negative size");
  }
  // In 64 bits the products below cannot wrap, whatever two non-negative ints come in, so the size
  // check sees the true value.
  const auto Width = static_cast<std::uint64_t>(Picture.Width);
  const auto Height = static_cast<std::uint64_t>(Picture.Height);
  if (Picture.Pixels.size() != Width * Height) {
    throw std::invalid_argument("bmp::Encode24: pixel count does not match Width x Height");
  }

  // Each row holds 3 bytes per pixel and is padded to a multiple of 4 bytes.
  const std::uint64_t RowStride = (Width * 3 + 3) / 4 * 4;
  const std::uint64_t ImageSize = RowStride * Height;
  const std::uint64_t FileSize = PixelDataOffset + ImageSize;
  // Past this check the casts of FileSize and ImageSize to 32 bits lose nothing. A 2 x 2 picture
  // has rows of 8 bytes and a file of 54 + 16 = 70.
  if (FileSize > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("bmp::Encode24: picture too large for a BMP file");
  }

  std::vector<std::uint8_t> Bytes;
  Bytes.reserve(static_cast<std::size_t>(FileSize));

  // BITMAPFILEHEADER
  Bytes.push_back('B');
  Bytes.push_back('M');
  PutU32(Bytes, static_cast<std::uint32_t>(FileSize));
  PutU16(Bytes, 0);  // reserved
  PutU16(Bytes, 0);  // reserved
  PutU32(Bytes, PixelDataOffset);

  // BITMAPINFOHEADER; a positive height means the rows are stored bottom-up.
  PutU32(Bytes, InfoHeaderSize);
  PutI32(Bytes, Picture.Width);
  PutI32(Bytes, Picture.Height);
  PutU16(Bytes, 1);   // planes
  PutU16(Bytes, 24);  // bits per pixel
  PutU32(Bytes, 0);   // BI_RGB, uncompressed
  PutU32(Bytes, static_cast<std::uint32_t>(ImageSize));
  PutI32(Bytes, static_cast<std::int32_t>(PixelsPerMetre));
  PutI32(Bytes, static_cast<std::int32_t>(PixelsPerMetre));
  PutU32(Bytes, 0);  // colours used: none, no palette
  PutU32(Bytes, 0);  // important colours: all

  // Between 0 and 3: a width of 5 gives 15 bytes in a row of 16, so 1; a width of 4 gives 12 and
  // needs none.
  const auto Padding = static_cast<std::size_t>(RowStride - Width * 3);
  // Y has to be signed for the loop to end below 0. A height of 0 leaves just the 54 header bytes.
  for (int Y = Picture.Height - 1; Y >= 0; --Y) {
    for (int X = 0; X < Picture.Width; ++X) {
      const Rgb& Pixel = Picture.At(X, Y);
      // BMP stores a pixel as blue, green, red.
      Bytes.push_back(Pixel.B);
      Bytes.push_back(Pixel.G);
      Bytes.push_back(Pixel.R);
    }
    Bytes.insert(Bytes.end(), Padding, 0);
  }
  return Bytes;
}

void WriteBytes(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes) {
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  if (!File) {
    throw std::runtime_error("cannot open " + Path.string() + " for writing");
  }
  File.write(reinterpret_cast<const char*>(Bytes.data()),
             static_cast<std::streamsize>(Bytes.size()));
  // Closed before the check because buffered bytes may reach the disk only now; the destructor
  // would drop such an error silently.
  File.close();
  if (!File) {
    throw std::runtime_error("cannot write " + Path.string());
  }
}

// Encoding finishes before the file is opened, so a picture that cannot be encoded leaves an
// existing file untouched.
void Write24(const std::filesystem::path& Path, const Image& Picture) {
  WriteBytes(Path, Encode24(Picture));
}

}  // namespace bmp
