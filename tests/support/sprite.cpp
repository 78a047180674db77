/*
 * Fills the whole picture first, so the corner pixel set afterwards survives.
 */
#include "support/sprite.h"

namespace test_support {

bmp::Image Sprite(int Width, int Height, bmp::Rgb Colour, bmp::Rgb Corner) {
  bmp::Image Picture(Width, Height, Colour);
  Picture.At(0, 0) = Corner;
  return Picture;
}

}  // namespace test_support
