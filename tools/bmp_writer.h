#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace bmp {

struct Rgb {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture in memory: Width x Height pixels, row-major, top row first.
struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<Rgb> Pixels;

  Image() = default;
  Image(int Width, int Height, Rgb Fill);  // throws std::invalid_argument for negative sizes

  Rgb& At(int X, int Y);  // checked: throws std::out_of_range
  [[nodiscard]] const Rgb& At(int X, int Y) const;

  // Half-open [Left,Right) x [Top,Bottom), clipped to the picture.
  void FillRect(int Left, int Top, int Right, int Bottom, Rgb Colour);
};

// The bytes of a bottom-up 24-bit uncompressed BMP (BITMAPFILEHEADER + 40-byte BITMAPINFOHEADER,
// rows padded to 4 bytes). Throws std::invalid_argument if Pixels does not hold Width x Height
// entries and std::length_error if the file would not fit the format's 32-bit size fields.
[[nodiscard]] std::vector<std::uint8_t> Encode24(const Image& Picture);

// Writes Bytes to Path as the whole file; throws std::runtime_error naming the path on failure.
// Also for files made byte by byte (fixtures, fuzz seeds).
void WriteBytes(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes);
// Writes Encode24(Picture) to Path; throws std::runtime_error naming the path on failure.
void Write24(const std::filesystem::path& Path, const Image& Picture);

}  // namespace bmp
