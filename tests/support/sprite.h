// The sprites the tests give the game: its transparent colour is its top-left pixel's.
#pragma once

#include "bmp_writer.h"

namespace test_support {

// The colour the tests' sprites leave out, unless a test says otherwise.
inline constexpr bmp::Rgb TransparentColour{255, 0, 255};

// A Width x Height sprite of one colour whose top-left pixel has Corner, the colour the game
// leaves out.
bmp::Image Sprite(int Width, int Height, bmp::Rgb Colour, bmp::Rgb Corner = TransparentColour);

}  // namespace test_support
