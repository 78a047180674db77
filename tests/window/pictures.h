// Pictures on both sides of the window tests: the ones written for the game to load, and the
// frames read back from the screen, with what is needed to compare the two.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "bmp_writer.h"
#include "support/bmp_reader.h"
#include "support/sprite.h"

namespace window_test {

struct Rect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  [[nodiscard]] int Right() const { return Left + Width; }  // one past the last column
  [[nodiscard]] int Bottom() const { return Top + Height; }
  [[nodiscard]] bool Overlaps(const Rect& Other) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& Out, const Rect& Area);

// The window's own background, wherever no picture covers the client area.
inline constexpr bmp::Rgb WindowGrey{240, 240, 240};

using test_support::ReadBmp24;
using test_support::Sprite;

// A picture in which every pixel's colour tells its place, so a shifted or scaled copy differs
// almost everywhere.
bmp::Image PlacePattern(int Width, int Height);

// Picture drawn onto Target at (Left, Top) the way the game draws a sprite: clipped, every
// pixel of the colour of the sprite's top-left pixel left out.
void DrawSprite(bmp::Image& Target, const bmp::Image& Picture, int Left, int Top);

// The client area the game shows for Playfield: Playfield at (0, 0), the rest grey.
bmp::Image ClientArea(const bmp::Image& Playfield, int Width, int Height);

bmp::Image Crop(const bmp::Image& Picture, const Rect& Area);

// Where Actual differs from Expected (pictures of one size) within Area.
struct Differences {
  int Count = 0;
  std::string FirstFew;  // "(x, y) is r,g,b, expected r,g,b; ..."
};
Differences Compare(const bmp::Image& Actual, const bmp::Image& Expected, const Rect& Area);

// The smallest rectangle holding every pixel of Colour; nullopt when there is none.
std::optional<Rect> BoundsOf(const bmp::Image& Picture, bmp::Rgb Colour, const Rect& Area);

}  // namespace window_test
