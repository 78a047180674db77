// Random pictures and numbers for the tests that draw the same random frames two ways and
// compare them: all from one seeded engine, so that a seed replays a failure exactly.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "graphics/graphics.h"

namespace test_support {

class RandomPainter {
 public:
  // Palette: the colours AnyColor picks from; a few only, so that drawing often leaves pixels
  // as they were.
  explicit RandomPainter(std::vector<TColor> Palette, unsigned Seed = std::mt19937::default_seed);

  void Seed(unsigned Seed) { FRandom.seed(Seed); }

  int Between(int Low, int High);          // both ends included
  std::size_t AnyIndex(std::size_t Size);  // below Size
  TColor AnyColor();

  // Every pixel of Bitmap a colour of AnyColor's, row by row from the top.
  void Paint(TBitmap& Bitmap);
  // Bitmap made Width x Height, then painted.
  void Paint(TBitmap& Bitmap, int Width, int Height);

 private:
  std::vector<TColor> FPalette;
  std::mt19937 FRandom;
};

}  // namespace test_support
