// Decoding of BMP files, the one picture format the game reads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "graphics.h"

// A decoded picture: Width x Height colours, top row first, alpha dropped.
struct TDecodedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Pixels;
};

// Called by TBitmap::LoadFromFile with the whole content of a file. Returns the picture, or
// nothing when the bytes are not a BMP it can read (1, 4, 8, 16, 24 and 32 bits per pixel,
// RLE4 and RLE8, bottom-up and top-down, OS/2 and Windows headers). Refuses, before decoding,
// a header that claims more pixels than the bytes can hold, compressions it does not decode,
// and palette indices beyond the palette. Never throws for bad input.
std::optional<TDecodedPicture> DecodeBmp(std::span<const std::uint8_t> Bytes);
