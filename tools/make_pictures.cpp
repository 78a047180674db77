// make_pictures OUTPUT_DIR [SOURCE_FILE]
//
// Draws the game's six default pictures (background, player figure, four key frames) and writes
// them as 24-bit BMP files. Everything is computed from fixed numbers, so every run produces the
// same pictures. With SOURCE_FILE, also writes the same files' bytes as the C++ definition of
// DefaultPictures (platform/files/default_pictures.h), which the game carries.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bmp_writer.h"

namespace {

using bmp::Image;
using bmp::Rgb;

// The game makes the colour of a sprite's top-left pixel transparent. Pure magenta never occurs in
// anything we draw, so it is safe to use as that colour.
constexpr Rgb Transparent{255, 0, 255};

constexpr int BackgroundWidth = 800;
constexpr int BackgroundHeight = 600;
constexpr int FigureWidth = 48;
constexpr int FigureHeight = 72;
constexpr int KeyWidth = 60;
constexpr int KeyHeight = 44;
constexpr int KeyFrameCount = 4;

// ---------------------------------------------------------------------------------------------
// Small maths and colour helpers

double Clamp01(double Value) { return std::clamp(Value, 0.0, 1.0); }

double SmoothStep(double Edge0, double Edge1, double Value) {
  const double T = Clamp01((Value - Edge0) / (Edge1 - Edge0));
  return T * T * (3.0 - 2.0 * T);
}

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180.0; }

std::uint8_t ToChannel(double Value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(Value, 0.0, 255.0)));
}

Rgb Mix(Rgb From, Rgb To, double T) {
  const double S = Clamp01(T);
  return {ToChannel(From.R + (To.R - From.R) * S), ToChannel(From.G + (To.G - From.G) * S),
          ToChannel(From.B + (To.B - From.B) * S)};
}

Rgb Scale(Rgb Colour, double Factor, double Offset = 0.0) {
  return {ToChannel(Colour.R * Factor + Offset), ToChannel(Colour.G * Factor + Offset),
          ToChannel(Colour.B * Factor + Offset)};
}

// Anti-aliased painting for the opaque background; off-picture pixels are ignored.
void Blend(Image& Picture, int X, int Y, Rgb Colour, double Coverage) {
  if (X < 0 || Y < 0 || X >= Picture.Width || Y >= Picture.Height || Coverage <= 0.0) {
    return;
  }
  Rgb& Pixel = Picture.At(X, Y);
  Pixel = Mix(Pixel, Colour, Coverage);
}

// A stateless integer hash gives repeatable "random" texture without any generator state.
std::uint32_t Hash(std::uint32_t A, std::uint32_t B, std::uint32_t Salt) {
  std::uint32_t H = A * 0x9E3779B1U ^ (B + 0x7F4A7C15U) * 0x85EBCA77U ^ Salt * 0xC2B2AE3DU;
  H ^= H >> 16U;
  H *= 0x7FEB352DU;
  H ^= H >> 15U;
  H *= 0x846CA68BU;
  H ^= H >> 16U;
  return H;
}

// Uniform in [0, 1).
double HashUnit(std::uint32_t A, std::uint32_t B, std::uint32_t Salt) {
  return static_cast<double>(Hash(A, B, Salt) >> 8U) / static_cast<double>(1U << 24U);
}

double DistanceToSegment(double X, double Y, double X0, double Y0, double X1, double Y1) {
  const double DX = X1 - X0;
  const double DY = Y1 - Y0;
  const double LengthSquared = DX * DX + DY * DY;
  const double T =
      LengthSquared > 0.0 ? Clamp01(((X - X0) * DX + (Y - Y0) * DY) / LengthSquared) : 0.0;
  return std::hypot(X - (X0 + T * DX), Y - (Y0 + T * DY));
}

// ---------------------------------------------------------------------------------------------
// Hard-edged shapes for the sprites. Sprites must not blend with the transparent colour (that would
// leave pink fringes in the game), so every sprite pixel is either untouched or one solid colour.

struct Vec3 {
  double X = 0.0, Y = 0.0, Z = 1.0;
};

struct Shape {
  // Pixels to visit: [Left, Right) x [Top, Bottom).
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  // Tested at pixel centres.
  std::function<bool(double X, double Y)> Contains;
  // Surface direction toward the viewer, used to pick a shade.
  std::function<Vec3(double X, double Y)> Normal;
};

struct Ramp {
  Rgb Shadow, Base, Light;
};

Shape MakeBounds(double Left, double Top, double Right, double Bottom) {
  Shape Result;
  Result.Left = static_cast<int>(std::floor(Left));
  Result.Top = static_cast<int>(std::floor(Top));
  Result.Right = static_cast<int>(std::ceil(Right)) + 1;
  Result.Bottom = static_cast<int>(std::ceil(Bottom)) + 1;
  return Result;
}

// An ellipse turned by Angle degrees (counter-clockwise on screen) about its centre.
Shape Ellipse(double CX, double CY, double RX, double RY, double Angle = 0.0) {
  const double Reach = std::max(RX, RY);
  Shape Result = MakeBounds(CX - Reach, CY - Reach, CX + Reach, CY + Reach);
  const double Cos = std::cos(Radians(Angle));
  const double Sin = std::sin(Radians(Angle));
  // Local coordinates along the ellipse's own axes, scaled so the rim is at distance 1.
  auto Local = [=](double X, double Y) {
    const double U = (X - CX) * Cos - (Y - CY) * Sin;
    const double V = (X - CX) * Sin + (Y - CY) * Cos;
    return std::array<double, 2>{U / RX, V / RY};
  };
  Result.Contains = [=](double X, double Y) {
    const auto [U, V] = Local(X, Y);
    return U * U + V * V <= 1.0;
  };
  Result.Normal = [=](double X, double Y) {
    const auto [U, V] = Local(X, Y);
    // Back to screen axes; treat the ellipse as a squashed ball.
    const double NX = U * Cos + V * Sin;
    const double NY = -U * Sin + V * Cos;
    return Vec3{NX, NY, std::sqrt(std::max(0.0, 1.0 - U * U - V * V))};
  };
  return Result;
}

Shape Circle(double CX, double CY, double Radius) { return Ellipse(CX, CY, Radius, Radius); }

// A rod with round ends; shaded like a cylinder.
Shape Capsule(double X0, double Y0, double X1, double Y1, double Radius) {
  Shape Result = MakeBounds(std::min(X0, X1) - Radius, std::min(Y0, Y1) - Radius,
                            std::max(X0, X1) + Radius, std::max(Y0, Y1) + Radius);
  Result.Contains = [=](double X, double Y) {
    return DistanceToSegment(X, Y, X0, Y0, X1, Y1) <= Radius;
  };
  Result.Normal = [=](double X, double Y) {
    const double DX = X1 - X0;
    const double DY = Y1 - Y0;
    const double LengthSquared = DX * DX + DY * DY;
    const double T =
        LengthSquared > 0.0 ? Clamp01(((X - X0) * DX + (Y - Y0) * DY) / LengthSquared) : 0.0;
    const double NX = (X - (X0 + T * DX)) / Radius;
    const double NY = (Y - (Y0 + T * DY)) / Radius;
    return Vec3{NX, NY, std::sqrt(std::max(0.0, 1.0 - NX * NX - NY * NY))};
  };
  return Result;
}

// A ring (the bow of the key); its hole stays background. Shaded like a doughnut.
Shape Ring(double CX, double CY, double Outer, double Inner) {
  Shape Result = MakeBounds(CX - Outer, CY - Outer, CX + Outer, CY + Outer);
  Result.Contains = [=](double X, double Y) {
    const double Distance = std::hypot(X - CX, Y - CY);
    return Distance <= Outer && Distance >= Inner;
  };
  Result.Normal = [=](double X, double Y) {
    const double Distance = std::max(std::hypot(X - CX, Y - CY), 1e-9);
    const double Across = (Distance - (Outer + Inner) / 2.0) / ((Outer - Inner) / 2.0);
    const double Bend = std::clamp(Across, -1.0, 1.0);
    return Vec3{(X - CX) / Distance * Bend, (Y - CY) / Distance * Bend,
                std::sqrt(1.0 - Bend * Bend)};
  };
  return Result;
}

// An axis-aligned block with slightly bevelled edges, so it still catches some light.
Shape Block(double Left, double Top, double Right, double Bottom) {
  Shape Result = MakeBounds(Left, Top, Right, Bottom);
  Result.Contains = [=](double X, double Y) {
    return X >= Left && X <= Right && Y >= Top && Y <= Bottom;
  };
  Result.Normal = [=](double X, double Y) {
    const double NX = X - Left < 1.0 ? -0.7 : (Right - X < 1.0 ? 0.7 : 0.0);
    const double NY = Y - Top < 1.0 ? -0.7 : (Bottom - Y < 1.0 ? 0.7 : 0.0);
    return Vec3{NX, NY, 0.7};
  };
  return Result;
}

// Three shades only, picked by how much a pixel faces the light coming from the upper left.
Rgb Shade(const Ramp& Colours, Vec3 Normal) {
  constexpr Vec3 Light{-0.45, -0.65, 0.61};
  const double Length = std::sqrt(Normal.X * Normal.X + Normal.Y * Normal.Y + Normal.Z * Normal.Z);
  const double Facing =
      Length > 0.0 ? (Normal.X * Light.X + Normal.Y * Light.Y + Normal.Z * Light.Z) / Length : 1.0;
  if (Facing > 0.82) {
    return Colours.Light;
  }
  if (Facing < 0.3) {
    return Colours.Shadow;
  }
  return Colours.Base;
}

// Fills the shape with shaded colours and, if asked, rings it with a one-pixel outline.
// Drawing the parts back to front lets each part's outline separate it from the one behind.
void Paint(Image& Picture, const Shape& Part, const Ramp& Colours,
           std::optional<Rgb> Outline = std::nullopt) {
  const int Grow = Outline ? 1 : 0;
  for (int Y = std::max(Part.Top - Grow, 0); Y < std::min(Part.Bottom + Grow, Picture.Height);
       ++Y) {
    for (int X = std::max(Part.Left - Grow, 0); X < std::min(Part.Right + Grow, Picture.Width);
         ++X) {
      const double CX = X + 0.5;
      const double CY = Y + 0.5;
      if (Part.Contains(CX, CY)) {
        Picture.At(X, Y) = Shade(Colours, Part.Normal(CX, CY));
        continue;
      }
      if (!Outline) {
        continue;
      }
      bool Touches = false;
      for (int DY = -1; DY <= 1 && !Touches; ++DY) {
        for (int DX = -1; DX <= 1 && !Touches; ++DX) {
          Touches = Part.Contains(CX + DX, CY + DY);
        }
      }
      if (Touches) {
        Picture.At(X, Y) = *Outline;
      }
    }
  }
}

void PaintFlat(Image& Picture, const Shape& Part, Rgb Colour,
               std::optional<Rgb> Outline = std::nullopt) {
  Paint(Picture, Part, Ramp{Colour, Colour, Colour}, Outline);
}

// ---------------------------------------------------------------------------------------------
// Background: sky, sun, clouds, three rows of hills, a few trees and a quiet meadow at the bottom.

void DrawSky(Image& Picture) {
  constexpr Rgb Zenith{62, 128, 212};
  constexpr Rgb Horizon{196, 226, 248};
  for (int Y = 0; Y < Picture.Height; ++Y) {
    const double T = std::pow(Clamp01(Y / 420.0), 1.3);
    Picture.FillRect(0, Y, Picture.Width, Y + 1, Mix(Zenith, Horizon, T));
  }
}

void DrawSun(Image& Picture, double CX, double CY, double Radius) {
  constexpr Rgb Glow{255, 246, 205};
  constexpr Rgb Rim{255, 222, 110};
  constexpr Rgb Core{255, 248, 205};
  const int Reach = static_cast<int>(Radius * 4.0);
  for (int Y = static_cast<int>(CY) - Reach; Y <= static_cast<int>(CY) + Reach; ++Y) {
    for (int X = static_cast<int>(CX) - Reach; X <= static_cast<int>(CX) + Reach; ++X) {
      const double Distance = std::hypot(X + 0.5 - CX, Y + 0.5 - CY);
      const double Halo = Clamp01(1.0 - (Distance - Radius) / (Radius * 3.0));
      Blend(Picture, X, Y, Glow, Halo * Halo * 0.6);
      const Rgb Disc = Mix(Core, Rim, std::pow(Distance / Radius, 2.0));
      Blend(Picture, X, Y, Disc, Clamp01(Radius + 0.5 - Distance));
    }
  }
}

struct Puff {
  double DX, DY, Radius;
};

// A cloud is a bunch of round puffs with a flattened, slightly grey underside.
void DrawCloud(Image& Picture, double CX, double CY, double Size) {
  constexpr std::array<Puff, 8> Puffs{{{-44, 4, 12},
                                       {-28, -2, 17},
                                       {-8, -12, 21},
                                       {14, -16, 23},
                                       {34, -6, 18},
                                       {50, 3, 12},
                                       {0, 2, 19},
                                       {24, 4, 16}}};
  constexpr double FlatBottom = 12.0;
  constexpr Rgb Top{255, 255, 255};
  constexpr Rgb Underside{208, 219, 236};
  const int Left = static_cast<int>(CX - 70 * Size);
  const int Right = static_cast<int>(CX + 70 * Size);
  const int Upper = static_cast<int>(CY - 45 * Size);
  const int Lower = static_cast<int>(CY + FlatBottom * Size) + 3;
  for (int Y = Upper; Y <= Lower; ++Y) {
    for (int X = Left; X <= Right; ++X) {
      const double PX = (X + 0.5 - CX) / Size;
      const double PY = (Y + 0.5 - CY) / Size;
      double Coverage = 0.0;
      for (const Puff& P : Puffs) {
        const double Distance = std::hypot(PX - P.DX, PY - P.DY);
        Coverage =
            std::max(Coverage, SmoothStep(P.Radius + 1.8 / Size, P.Radius - 1.8 / Size, Distance));
      }
      Coverage *= SmoothStep(FlatBottom + 1.5, FlatBottom - 1.5, PY);
      const double Grey = SmoothStep(-18.0, FlatBottom, PY);
      Blend(Picture, X, Y, Mix(Top, Underside, Grey), Coverage * 0.97);
    }
  }
}

struct Wave {
  double Amplitude, Frequency, Phase;
};

struct HillRow {
  double Base;  // average height of the ridge line, in rows from the top
  std::array<Wave, 3> Waves;
  Rgb Crest;  // colour just below the ridge
  Rgb Foot;   // colour further down
  double Texture;
};

double Ridge(const HillRow& Row, double X) {
  double Y = Row.Base;
  for (const Wave& W : Row.Waves) {
    Y += W.Amplitude * std::sin(W.Frequency * X + W.Phase);
  }
  return Y;
}

double RidgeSlope(const HillRow& Row, double X) {
  double Slope = 0.0;
  for (const Wave& W : Row.Waves) {
    Slope += W.Amplitude * W.Frequency * std::cos(W.Frequency * X + W.Phase);
  }
  return Slope;
}

// Fills everything under the ridge. Slopes that face the sun (on the right) are a little brighter
// near the crest, which makes the hills look rounded.
void DrawHills(Image& Picture, const HillRow& Row, std::uint32_t Salt) {
  for (int X = 0; X < Picture.Width; ++X) {
    const double Top = Ridge(Row, X + 0.5);
    const double Sunlit = std::tanh(2.5 * RidgeSlope(Row, X + 0.5));
    for (int Y = std::max(static_cast<int>(Top) - 1, 0); Y < Picture.Height; ++Y) {
      const double Depth = Y + 0.5 - Top;
      const Rgb Ground = Mix(Row.Crest, Row.Foot, Depth / 90.0);
      const double Light = 1.0 + 0.09 * Sunlit * std::exp(-std::max(Depth, 0.0) / 50.0);
      const double Grain = (HashUnit(X, Y, Salt) - 0.5) * Row.Texture;
      Blend(Picture, X, Y, Scale(Ground, Light, Grain), Clamp01(Y + 1.0 - Top));
    }
  }
}

void DrawTree(Image& Picture, double X, double GroundY, double Size) {
  constexpr Rgb Bark{104, 72, 46};
  constexpr Rgb Leaves{58, 118, 56};
  constexpr Rgb LeavesLit{86, 150, 70};
  const double TrunkHalf = 2.0 * Size;
  const double TrunkTop = GroundY - 14.0 * Size;
  for (int Y = static_cast<int>(TrunkTop); Y <= static_cast<int>(GroundY) + 2; ++Y) {
    for (int PX = static_cast<int>(X - TrunkHalf) - 1; PX <= static_cast<int>(X + TrunkHalf) + 1;
         ++PX) {
      const double Edge = TrunkHalf + 0.5 - std::abs(PX + 0.5 - X);
      Blend(Picture, PX, Y, Bark, Clamp01(Edge));
    }
  }
  // Canopy: three overlapping balls, lit from the upper right where the sun is.
  const std::array<Puff, 3> Crown{{{-5.0, -16.0, 8.0}, {5.0, -17.0, 8.5}, {0.0, -24.0, 9.0}}};
  const int Reach = static_cast<int>(36 * Size);
  for (int Y = static_cast<int>(GroundY) - Reach; Y <= static_cast<int>(GroundY); ++Y) {
    for (int PX = static_cast<int>(X) - Reach; PX <= static_cast<int>(X) + Reach; ++PX) {
      const double LX = (PX + 0.5 - X) / Size;
      const double LY = (Y + 0.5 - GroundY) / Size;
      double Coverage = 0.0;
      double Lit = 0.0;
      for (const Puff& P : Crown) {
        const double Distance = std::hypot(LX - P.DX, LY - P.DY);
        const double Inside = Clamp01((P.Radius - Distance) * Size + 0.5);
        if (Inside > 0.0) {
          const double Towards = ((LX - P.DX) * 0.6 - (LY - P.DY) * 0.8) / P.Radius;
          Lit = std::max(Lit, SmoothStep(0.1, 0.6, Towards));
        }
        Coverage = std::max(Coverage, Inside);
      }
      Blend(Picture, PX, Y, Mix(Leaves, LeavesLit, Lit), Coverage);
    }
  }
}

// A blade of grass: a thin anti-aliased stroke that tapers toward its tip.
void DrawBlade(Image& Picture, double X0, double Y0, double X1, double Y1, Rgb Colour) {
  const int Left = static_cast<int>(std::min(X0, X1)) - 2;
  const int Right = static_cast<int>(std::max(X0, X1)) + 2;
  const int Top = static_cast<int>(std::min(Y0, Y1)) - 2;
  const int Bottom = static_cast<int>(std::max(Y0, Y1)) + 2;
  for (int Y = Top; Y <= Bottom; ++Y) {
    for (int X = Left; X <= Right; ++X) {
      const double Along = Clamp01((Y0 - (Y + 0.5)) / std::max(Y0 - Y1, 1.0));
      const double Width = 0.9 - 0.5 * Along;
      const double Distance = DistanceToSegment(X + 0.5, Y + 0.5, X0, Y0, X1, Y1);
      Blend(Picture, X, Y, Colour, Clamp01(Width + 0.5 - Distance) * 0.8);
    }
  }
}

void DrawFlower(Image& Picture, double CX, double CY, Rgb Petal) {
  constexpr Rgb Heart{250, 196, 60};
  for (int Y = static_cast<int>(CY) - 4; Y <= static_cast<int>(CY) + 4; ++Y) {
    for (int X = static_cast<int>(CX) - 4; X <= static_cast<int>(CX) + 4; ++X) {
      const double PX = X + 0.5 - CX;
      const double PY = Y + 0.5 - CY;
      double Coverage = 0.0;
      for (int I = 0; I < 5; ++I) {
        const double Angle = Radians(90.0 + 72.0 * I);
        const double Distance = std::hypot(PX - 1.9 * std::cos(Angle), PY + 1.9 * std::sin(Angle));
        Coverage = std::max(Coverage, Clamp01(1.4 + 0.5 - Distance));
      }
      Blend(Picture, X, Y, Petal, Coverage);
      Blend(Picture, X, Y, Heart, Clamp01(1.0 + 0.5 - std::hypot(PX, PY)));
    }
  }
}

// Grass tufts and a few flowers, sparse and low in contrast so the figure stays easy to see.
void DrawMeadow(Image& Picture, const HillRow& Ground) {
  constexpr int TuftCount = 90;
  constexpr std::uint32_t Salt = 77;
  for (int I = 0; I < TuftCount; ++I) {
    const auto Index = static_cast<std::uint32_t>(I);
    const double X = HashUnit(Index, 0, Salt) * Picture.Width;
    const double Top = Ridge(Ground, X) + 8.0;
    const double Y = Top + HashUnit(Index, 1, Salt) * (Picture.Height - Top);
    const bool Darker = HashUnit(Index, 2, Salt) < 0.6;
    const Rgb Colour = Darker ? Rgb{78, 146, 54} : Rgb{140, 204, 96};
    const double Height = 4.0 + 4.0 * HashUnit(Index, 3, Salt);
    for (int Blade = -2; Blade <= 2; ++Blade) {
      const double Lean = Blade * 1.3 + (HashUnit(Index, 4 + Blade + 2, Salt) - 0.5);
      DrawBlade(Picture, X + Blade * 1.2, Y, X + Blade * 1.2 + Lean,
                Y - Height * (1.0 - 0.15 * std::abs(Blade)), Colour);
    }
  }
  constexpr std::array<Rgb, 3> Petals{{{250, 250, 246}, {252, 226, 110}, {240, 190, 214}}};
  constexpr int FlowerCount = 16;
  for (int I = 0; I < FlowerCount; ++I) {
    const auto Index = static_cast<std::uint32_t>(I);
    const double X = 12.0 + HashUnit(Index, 0, Salt + 1) * (Picture.Width - 24);
    const double Top = Ridge(Ground, X) + 14.0;
    const double Y = Top + HashUnit(Index, 1, Salt + 1) * (Picture.Height - 8 - Top);
    DrawBlade(Picture, X, Y + 5.0, X + 0.5, Y + 1.0, Rgb{70, 136, 50});
    DrawFlower(Picture, X, Y, Petals.at(Index % Petals.size()));
  }
}

Image DrawBackground() {
  Image Picture(BackgroundWidth, BackgroundHeight, Rgb{});
  DrawSky(Picture);
  DrawSun(Picture, 655.0, 105.0, 38.0);
  DrawCloud(Picture, 175.0, 105.0, 1.0);
  DrawCloud(Picture, 430.0, 62.0, 0.7);
  DrawCloud(Picture, 560.0, 215.0, 0.55);
  DrawCloud(Picture, 60.0, 250.0, 0.45);

  // Far hills are hazy and bluish; nearer rows get greener and darker.
  const HillRow Far{360.0,
                    {{{26.0, 0.0085, 0.6}, {11.0, 0.021, 2.0}, {5.0, 0.047, 1.1}}},
                    {150, 190, 168},
                    {124, 172, 140},
                    4.0};
  const HillRow Middle{432.0,
                       {{{30.0, 0.0068, 2.4}, {13.0, 0.017, 0.3}, {5.0, 0.039, 4.0}}},
                       {112, 178, 88},
                       {84, 150, 64},
                       6.0};
  const HillRow Near{508.0,
                     {{{15.0, 0.0052, 1.0}, {7.0, 0.013, 3.3}, {3.0, 0.031, 0.5}}},
                     {128, 196, 84},
                     {100, 170, 62},
                     8.0};
  DrawHills(Picture, Far, 1);
  for (const double X : {238.0, 252.0, 716.0}) {
    DrawTree(Picture, X, Ridge(Far, X) + 4.0, 0.55);
  }
  DrawHills(Picture, Middle, 2);
  for (const double X : {96.0, 122.0, 470.0, 610.0}) {
    DrawTree(Picture, X, Ridge(Middle, X) + 5.0, 0.9);
  }
  DrawHills(Picture, Near, 3);
  DrawMeadow(Picture, Near);
  return Picture;
}

// ---------------------------------------------------------------------------------------------
// Fimbo: a small cheerful figure waving with its right arm, 48 x 72, feet on the bottom row.

void DrawFimbo(Image& Picture) {
  constexpr Rgb Line{44, 28, 28};
  constexpr Ramp Skin{{226, 162, 124}, {250, 202, 162}, {255, 226, 196}};
  constexpr Ramp Shirt{{168, 38, 40}, {220, 62, 54}, {246, 118, 98}};
  constexpr Ramp Trousers{{34, 54, 128}, {54, 86, 176}, {96, 132, 216}};
  constexpr Ramp Shoes{{68, 40, 22}, {108, 66, 36}, {150, 102, 62}};
  constexpr Ramp Hair{{92, 50, 20}, {134, 78, 32}, {176, 116, 54}};
  constexpr Rgb EyeWhite{255, 255, 255};
  constexpr Rgb Pupil{30, 30, 44};
  constexpr Rgb Cheek{246, 152, 146};
  constexpr Rgb Button{250, 214, 80};

  // Legs and shoes first, so the shirt overlaps the tops of the legs.
  Paint(Picture, Capsule(19.0, 52.0, 18.0, 63.0, 3.8), Trousers, Line);
  Paint(Picture, Capsule(29.0, 52.0, 30.0, 63.0, 3.8), Trousers, Line);
  Paint(Picture, Ellipse(15.5, 67.0, 5.8, 3.7), Shoes, Line);
  Paint(Picture, Ellipse(32.5, 67.0, 5.8, 3.7), Shoes, Line);

  // Arms: the left one hangs, the right one waves.
  Paint(Picture, Capsule(15.0, 37.0, 8.5, 47.0, 3.3), Shirt, Line);
  Paint(Picture, Circle(7.5, 49.5, 3.6), Skin, Line);
  Paint(Picture, Capsule(33.0, 37.0, 40.5, 27.5, 3.3), Shirt, Line);
  Paint(Picture, Circle(42.0, 24.5, 3.6), Skin, Line);

  Paint(Picture, Ellipse(24.0, 42.5, 11.0, 12.0), Shirt, Line);
  PaintFlat(Picture, Circle(24.0, 39.0, 1.3), Button);
  PaintFlat(Picture, Circle(24.0, 45.0, 1.3), Button);

  // Hair: a cap-shaped ellipse mostly hidden by the head, a curl on top and scalloped bangs
  // painted over the forehead (they reuse the head's roundness for their shading).
  Paint(Picture, Ellipse(26.0, 4.2, 1.9, 4.0, -30.0), Hair, Line);
  Paint(Picture, Ellipse(24.0, 13.0, 13.0, 9.0), Hair, Line);
  const Shape Head = Circle(24.0, 19.0, 12.0);
  Paint(Picture, Head, Skin, Line);
  Shape Bangs = Circle(24.0, 19.0, 12.6);
  Bangs.Contains = [](double X, double Y) {
    const bool OnHead = std::hypot(X - 24.0, Y - 19.0) <= 12.6;
    return OnHead && Y < 10.5 + 3.0 * std::abs(std::sin((X - 22.0) * 0.42));
  };
  Paint(Picture, Bangs, Hair);

  // Face: big eyes looking a little to the side, rosy cheeks and a wide smile.
  PaintFlat(Picture, Ellipse(19.5, 18.0, 2.6, 3.3), EyeWhite, Line);
  PaintFlat(Picture, Ellipse(28.5, 18.0, 2.6, 3.3), EyeWhite, Line);
  PaintFlat(Picture, Circle(20.3, 18.8, 1.5), Pupil);
  PaintFlat(Picture, Circle(29.3, 18.8, 1.5), Pupil);
  PaintFlat(Picture, Ellipse(15.5, 24.0, 2.2, 1.4), Cheek);
  PaintFlat(Picture, Ellipse(32.5, 24.0, 2.2, 1.4), Cheek);

  Shape Smile = MakeBounds(17.0, 22.0, 31.0, 28.0);
  Smile.Contains = [](double X, double Y) {
    const double Distance = std::hypot(X - 24.0, Y - 20.5);
    return Y > 23.0 && Distance >= 5.0 && Distance <= 6.2;
  };
  Smile.Normal = [](double, double) { return Vec3{}; };
  PaintFlat(Picture, Smile, Line);
}

// ---------------------------------------------------------------------------------------------
// The flying key: a golden key (bow on the left, teeth on the right) with two feathered wings.
// Each frame turns the wings about their root; frames 0..3 are up, middle, down, middle again,
// the second middle with the feathers folded a little as on an upstroke.

struct WingPose {
  double Angle;   // direction of the leading feather, degrees counter-clockwise from the right
  double Spread;  // angle between neighbouring feathers
};

constexpr std::array<WingPose, KeyFrameCount> WingPoses{
    {{92.0, 24.0}, {150.0, 22.0}, {208.0, 20.0}, {142.0, 15.0}}};

// A wing is a fan of three feathers; the trailing ones are shorter.
void DrawWing(Image& Picture, double RootX, double RootY, WingPose Pose, const Ramp& Colours,
              Rgb Line) {
  constexpr std::array<double, 3> Lengths{18.0, 15.0, 12.0};
  for (std::size_t I = Lengths.size(); I-- > 0;) {
    const double Angle = Pose.Angle + Pose.Spread * static_cast<double>(I);
    const double Half = Lengths.at(I) / 2.0;
    const double CX = RootX + Half * std::cos(Radians(Angle));
    const double CY = RootY - Half * std::sin(Radians(Angle));
    Paint(Picture, Ellipse(CX, CY, Half, 2.5, Angle), Colours, Line);
  }
}

void DrawKey(Image& Picture, int Frame) {
  constexpr Rgb GoldLine{98, 58, 8};
  constexpr Ramp Gold{{196, 134, 22}, {236, 186, 46}, {255, 236, 132}};
  constexpr Rgb FeatherLine{70, 82, 108};
  constexpr Ramp Feathers{{192, 204, 222}, {236, 242, 250}, {255, 255, 255}};
  constexpr Ramp FarFeathers{{160, 172, 196}, {204, 214, 232}, {226, 234, 246}};

  const WingPose Pose = WingPoses.at(static_cast<std::size_t>(Frame));

  // The far wing sits behind the key, a little higher and darker, to give some depth.
  DrawWing(Picture, 41.0, 22.0, WingPose{Pose.Angle - 22.0, Pose.Spread}, FarFeathers, FeatherLine);

  Paint(Picture, Capsule(21.0, 25.5, 55.0, 25.5, 2.6), Gold, GoldLine);
  Paint(Picture, Block(44.0, 27.0, 47.5, 33.0), Gold, GoldLine);
  Paint(Picture, Block(50.5, 27.0, 54.0, 31.0), Gold, GoldLine);
  Paint(Picture, Capsule(24.0, 21.5, 24.0, 29.5, 2.0), Gold, GoldLine);
  Paint(Picture, Ring(12.5, 25.5, 8.6, 3.6), Gold, GoldLine);

  DrawWing(Picture, 36.0, 23.0, Pose, Feathers, FeatherLine);
}

// ---------------------------------------------------------------------------------------------
// Assembling and checking the pictures

struct NamedPicture {
  std::string FileName;
  Image Pixels;
};

// Draws a sprite on the transparent colour and again on another colour. Pixels that differ are
// background; any pixel in the transparent colour that does not differ belongs to the drawing and
// would turn into a hole in the game.
Image MakeSprite(const std::string& FileName, int Width, int Height,
                 const std::function<void(Image&)>& Draw) {
  constexpr Rgb Probe{0, 255, 0};
  Image OnTransparent(Width, Height, Transparent);
  Image OnProbe(Width, Height, Probe);
  Draw(OnTransparent);
  Draw(OnProbe);
  if (OnTransparent.At(0, 0) != Transparent) {
    throw std::logic_error(FileName + ": the top-left pixel is not the transparent colour");
  }
  for (std::size_t I = 0; I < OnTransparent.Pixels.size(); ++I) {
    const bool Background = OnTransparent.Pixels[I] != OnProbe.Pixels[I];
    if (!Background && OnTransparent.Pixels[I] == Transparent) {
      throw std::logic_error(FileName + ": the drawing itself uses the transparent colour");
    }
  }
  return OnTransparent;
}

std::vector<NamedPicture> DrawAllPictures() {
  std::vector<NamedPicture> Pictures;
  Pictures.push_back({"pozadie.bmp", DrawBackground()});
  Pictures.push_back({"fimbo.bmp", MakeSprite("fimbo.bmp", FigureWidth, FigureHeight, DrawFimbo)});
  for (int Frame = 0; Frame < KeyFrameCount; ++Frame) {
    const std::string FileName = "kluc" + std::to_string(Frame) + ".bmp";
    Pictures.push_back({FileName, MakeSprite(FileName, KeyWidth, KeyHeight,
                                             [Frame](Image& P) { DrawKey(P, Frame); })});
  }
  return Pictures;
}

// The C++ definition of DefaultPictures: the files' bytes one after another in one array, their
// storage, which takes whole blocks of BuiltInBlock bytes of its own (aligned, padded with
// zeros), so that no other data of the program shares the blocks it is given back in.
std::string DefaultPicturesSource(const std::vector<NamedPicture>& Pictures) {
  std::string Bytes;
  std::string Table = "constexpr TBuiltInFile Files[] = {\n";
  std::size_t Size = 0;
  for (const NamedPicture& Picture : Pictures) {
    const std::vector<std::uint8_t> File = bmp::Encode24(Picture.Pixels);
    for (const std::uint8_t Byte : File) {
      Bytes += std::to_string(Byte);
      Bytes += (Size + 1) % 24 == 0 ? ",\n" : ",";
      ++Size;
    }
    Table += "    {\"" + Picture.FileName + "\", std::span(Carried + " +
             std::to_string(Size - File.size()) + ", " + std::to_string(File.size()) +
             "), Carried},\n";
  }
  return "// Written by tools/make_pictures at build time: the game's own pictures, as BMP files.\n"
         "#include <cstddef>\n"
         "#include <cstdint>\n"
         "#include <span>\n\n"
         "#include \"files/default_pictures.h\"\n\n"
         "namespace {\n"
         "constexpr std::size_t CarriedSize = " +
         std::to_string(Size) +
         ";\n"
         "alignas(BuiltInBlock) constexpr std::uint8_t\n"
         "    Carried[(CarriedSize + BuiltInBlock - 1) / BuiltInBlock * BuiltInBlock] = {\n" +
         Bytes + "\n};\n" + Table + "};\n}  // namespace\n\n" +
         "std::span<const TBuiltInFile> DefaultPictures() { return Files; }\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: make_pictures OUTPUT_DIR [SOURCE_FILE]\n";
    return 1;
  }
  const std::filesystem::path OutputDir = argv[1];

  std::error_code Error;
  std::filesystem::create_directories(OutputDir, Error);
  if (Error) {
    std::cerr << "make_pictures: cannot create directory " << OutputDir.string() << ": "
              << Error.message() << '\n';
    return 1;
  }

  try {
    const std::vector<NamedPicture> Pictures = DrawAllPictures();
    for (const NamedPicture& Picture : Pictures) {
      bmp::Write24(OutputDir / Picture.FileName, Picture.Pixels);
    }
    if (argc == 3) {
      const std::string Source = DefaultPicturesSource(Pictures);
      bmp::WriteBytes(argv[2], std::vector<std::uint8_t>(Source.begin(), Source.end()));
    }
  } catch (const std::exception& Failure) {
    std::cerr << "make_pictures: " << Failure.what() << '\n';
    return 1;
  }
  return 0;
}
