/*
 * Draws numbers, colours and whole pictures from one engine, so the same seed replays them only if
 * the calls come in the same order.
 */
#include "support/random_painter.h"

#include <utility>

namespace test_support {

RandomPainter::RandomPainter(std::vector<TColor> Palette, unsigned Seed)
    : FPalette(std::move(Palette)), FRandom(Seed) {}

int RandomPainter::Between(int Low, int High) {
  return std::uniform_int_distribution<int>(Low, High)(FRandom);
}

// Size must be at least 1: for 0, Size - 1 would wrap round to the largest size_t.
std::size_t RandomPainter::AnyIndex(std::size_t Size) {
  return std::uniform_int_distribution<std::size_t>(0, Size - 1)(FRandom);
}

TColor RandomPainter::AnyColor() { return FPalette.at(AnyIndex(FPalette.size())); }

void RandomPainter::Paint(TBitmap& Bitmap) {
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    for (int X = 0; X < Bitmap.Width(); ++X) {
      Bitmap.Canvas.SetPixel(X, Y, AnyColor());
    }
  }
}

void RandomPainter::Paint(TBitmap& Bitmap, int Width, int Height) {
  Bitmap.SetSize(Width, Height);
  Paint(Bitmap);
}

}  // namespace test_support
