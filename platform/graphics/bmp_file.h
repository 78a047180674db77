// Decoding of BMP files, the one picture format the game reads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "graphics/graphics.h"

// A decoded picture: Width x Height pixels in the layout asked for, top row first, alpha
// dropped.
struct TDecodedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<TPixel> Pixels;
};

// The largest picture decoded: 8192 pixels a side and 16 M pixels in all, 64 MB of colours.
// The playfield is 800 x 600; a photograph of 4000 x 3000 (12 M) still loads, while a header
// can no longer make the loader ask for gigabytes.
constexpr std::int64_t MaxPictureSide = 8192;
constexpr std::int64_t MaxPicturePixels = std::int64_t{16} * 1024 * 1024;
// The largest file such a picture needs: 4 bytes a pixel and room for headers and palette.
// Larger files are refused before they are read.
constexpr std::uint64_t MaxBmpFileSize = MaxPicturePixels * 4 + std::int64_t{1024} * 1024;

// Called by TBitmap::LoadFromFile with the first bytes of a file (at least 64 where the file
// has them) and the file's size, before it reads the file whole: false when the header is not
// one DecodeBmp reads, or claims more pixels than the limits allow or the file can hold.
bool BmpHeaderFits(std::span<const std::uint8_t> Start, std::uint64_t FileSize);

// Called by TBitmap::LoadFromFile with the whole content of a file and the bitmap's pixel
// layout. Returns the picture in that layout, or
// nothing when the bytes are not a BMP it can read (1, 4, 8, 16, 24 and 32 bits per pixel,
// RLE4 and RLE8, bottom-up and top-down, OS/2 and Windows headers). Refuses, before decoding,
// what BmpHeaderFits refuses, compressions it does not decode, and palette indices beyond the
// palette. Never throws for bad input; throws std::bad_alloc when memory runs out.
std::optional<TDecodedPicture> DecodeBmp(std::span<const std::uint8_t> Bytes, TPixelLayout Layout);
