/*
 * Makes the pictures the window tests hand to the game, works out what the screen should then
 * show, and measures the frames read back. An expected frame can be built from a background,
 * DrawSprite for each sprite in drawing order, since later ones cover earlier ones, and ClientArea
 * to add the grey around it. Compare and BoundsOf then look at a frame within one rectangle, whose
 * Right() and Bottom() lie one past its last pixel.
 */
#include "pictures.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace window_test {

namespace {

std::string ColourText(bmp::Rgb Colour) {
  return std::to_string(Colour.R) + "," + std::to_string(Colour.G) + "," + std::to_string(Colour.B);
}

}  // namespace

bool Rect::Overlaps(const Rect& Other) const {
  // Strict comparisons, so rectangles that only touch do not overlap: columns 0 to 9 and 10 to 19
  // fail at 10 < 10.
  return Left < Other.Right() && Other.Left < Right() && Top < Other.Bottom() &&
         Other.Top < Bottom();
}

std::ostream& operator<<(std::ostream& Out, const Rect& Area) {
  return Out << Area.Width << " x " << Area.Height << " at (" << Area.Left << ", " << Area.Top
             << ")";
}

// Pixel (300, 260) becomes 44, 4, 66. Colours stay unique up to 1536 x 1024; beyond that blue
// repeats or wraps.
bmp::Image PlacePattern(int Width, int Height) {
  bmp::Image Picture(Width, Height, {});
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) {
      // The low bits of x and y, and their high bits together; blue stays below 255, so that
      // no pixel is the grey of the window or the pure magenta of the sprites.
      Picture.At(X, Y) = {static_cast<std::uint8_t>(X % 256), static_cast<std::uint8_t>(Y % 256),
                          static_cast<std::uint8_t>(16 + (X / 256) * 40 + (Y / 256) * 10)};
    }
  }
  return Picture;
}

void DrawSprite(bmp::Image& Target, const bmp::Image& Picture, int Left, int Top) {
  // Picture needs at least one pixel, and one of a single colour draws nothing.
  const bmp::Rgb Transparent = Picture.At(0, 0);
  for (int Y = 0; Y < Picture.Height; ++Y) {
    for (int X = 0; X < Picture.Width; ++X) {
      const int ToX = Left + X;
      const int ToY = Top + Y;
      const bmp::Rgb Colour = Picture.At(X, Y);
      if (Colour != Transparent && ToX >= 0 && ToY >= 0 && ToX < Target.Width &&
          ToY < Target.Height) {
        Target.At(ToX, ToY) = Colour;
      }
    }
  }
}

bmp::Image ClientArea(const bmp::Image& Playfield, int Width, int Height) {
  bmp::Image Client(Width, Height, WindowGrey);
  // The smaller size bounds each loop: a larger playfield is cut off, a smaller one leaves grey to
  // its right and below.
  for (int Y = 0; Y < std::min(Height, Playfield.Height); ++Y) {
    for (int X = 0; X < std::min(Width, Playfield.Width); ++X) {
      Client.At(X, Y) = Playfield.At(X, Y);
    }
  }
  return Client;
}

// Area is not clipped, so it must lie inside Picture.
bmp::Image Crop(const bmp::Image& Picture, const Rect& Area) {
  bmp::Image Part(Area.Width, Area.Height, {});
  for (int Y = 0; Y < Area.Height; ++Y) {
    for (int X = 0; X < Area.Width; ++X) {
      Part.At(X, Y) = Picture.At(Area.Left + X, Area.Top + Y);
    }
  }
  return Part;
}

Differences Compare(const bmp::Image& Actual, const bmp::Image& Expected, const Rect& Area) {
  if (Actual.Width != Expected.Width || Actual.Height != Expected.Height) {
    throw std::invalid_argument("Compare: pictures of different sizes");
  }
  constexpr int Listed = 5;
  Differences Result;
  std::ostringstream Text;
  for (int Y = Area.Top; Y < Area.Bottom(); ++Y) {
    for (int X = Area.Left; X < Area.Right(); ++X) {
      if (Actual.At(X, Y) == Expected.At(X, Y)) {
        continue;
      }
      // Only the text stops after five pixels; Count goes on to the full number.
      if (Result.Count < Listed) {
        Text << "(" << X << ", " << Y << ") is " << ColourText(Actual.At(X, Y)) << ", expected "
             << ColourText(Expected.At(X, Y)) << "; ";
      }
      ++Result.Count;
    }
  }
  Result.FirstFew = Text.str();
  return Result;
}

std::optional<Rect> BoundsOf(const bmp::Image& Picture, bmp::Rgb Colour, const Rect& Area) {
  // Checked once here because the loop indexes Pixels directly, where a column past the width
  // would land in the next row.
  if (Area.Left < 0 || Area.Top < 0 || Area.Right() > Picture.Width ||
      Area.Bottom() > Picture.Height) {
    throw std::invalid_argument("BoundsOf: area outside the picture");
  }
  // The bounds start inside out, so the first match sets all four: a lone pixel at (7, 4) gives
  // Left 7, Right 8, width 1.
  int Left = Area.Right();
  int Top = Area.Bottom();
  int Right = Area.Left;
  int Bottom = Area.Top;
  for (int Y = Area.Top; Y < Area.Bottom(); ++Y) {
    for (int X = Area.Left; X < Area.Right(); ++X) {
      // Unchecked: this runs on every look at the screen.
      if (Picture.Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Picture.Width) +
                         static_cast<std::size_t>(X)] == Colour) {
        Left = std::min(Left, X);
        Top = std::min(Top, Y);
        Right = std::max(Right, X + 1);
        Bottom = std::max(Bottom, Y + 1);
      }
    }
  }
  // Still inside out means no match, or an empty Area; a match widens both axes, so testing one is
  // enough.
  if (Right <= Left) {
    return std::nullopt;
  }
  return Rect{Left, Top, Right - Left, Bottom - Top};
}

}  // namespace window_test
