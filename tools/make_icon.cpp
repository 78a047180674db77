// make_icon OUTPUT_DIR
//
// Draws the game's icon, a golden key with a white wing on a round patch of sky, and writes it
// in every form a release needs:
//   fimbo-SIZE.png          for the desktop's icon theme, SIZE in IconSizes
//   fimbo.ico               for fimbo.exe: 16, 32 and 48 pixels as bitmaps, 256 as PNG
//   window_icon_pixels.cpp  the 64-pixel icon as the window shows it (WindowIcon, window_icon.h)
//   fimbo.svg               the same drawing for the theme's scalable size
//   fimbo-SIZE.png          also at the web page's sizes, WebIconSizes (its manifest's icons)
//   fimbo-maskable-512.png  for the page's manifest: on a full square of the backdrop colour,
//                           drawn within the middle 80 % that any launcher's mask keeps
//   fimbo-apple-touch-180.png  the same for iOS's home screen, which fills transparency black
// The icon is described in shapes over a unit square and drawn anew at each size, with 8 x 8
// samples a pixel, so the small sizes stay sharp instead of being scaled down from a large one.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bmp_writer.h"
#include "png_writer.h"

namespace {

using png::RgbaImage;

constexpr std::array<int, 8> IconSizes{16, 22, 24, 32, 48, 64, 128, 256};
constexpr std::array<int, 4> WindowsIconSizes{16, 32, 48, 256};
constexpr int WindowIconSize = 64;
constexpr std::array<int, 2> WebIconSizes{192, 512};
constexpr int MaskableIconSize = 512;
constexpr int AppleTouchIconSize = 180;
// A maskable icon's safe zone is the circle of 40 % of its side around the middle: the drawing
// (a disc of 0.47 of its side) scaled by this fits inside it.
constexpr double MaskableZoom = 0.8;

struct Colour {
  double R = 0.0, G = 0.0, B = 0.0;
};

Colour Mix(Colour From, Colour To, double T) {
  const double S = std::clamp(T, 0.0, 1.0);
  return {From.R + (To.R - From.R) * S, From.G + (To.G - From.G) * S, From.B + (To.B - From.B) * S};
}

// ---------------------------------------------------------------------------------------------
// Shapes as signed distances in units of the icon's side: negative inside, positive outside.

double Circle(double X, double Y, double CX, double CY, double Radius) {
  return std::hypot(X - CX, Y - CY) - Radius;
}

double Ring(double X, double Y, double CX, double CY, double Outer, double Inner) {
  return std::abs(std::hypot(X - CX, Y - CY) - (Outer + Inner) / 2.0) - (Outer - Inner) / 2.0;
}

double Capsule(double X, double Y, double X0, double Y0, double X1, double Y1, double Radius) {
  const double DX = X1 - X0;
  const double DY = Y1 - Y0;
  const double T = std::clamp(((X - X0) * DX + (Y - Y0) * DY) / (DX * DX + DY * DY), 0.0, 1.0);
  return std::hypot(X - (X0 + T * DX), Y - (Y0 + T * DY)) - Radius;
}

double Box(double X, double Y, double Left, double Top, double Right, double Bottom) {
  const double DX = std::max(Left - X, X - Right);
  const double DY = std::max(Top - Y, Y - Bottom);
  return std::max(DX, DY) < 0.0 ? std::max(DX, DY)
                                : std::hypot(std::max(DX, 0.0), std::max(DY, 0.0));
}

// An ellipse whose long axis points Angle degrees counter-clockwise from the right; the
// distance is approximate, which is enough for a fill and an outline.
double Ellipse(double X, double Y, double CX, double CY, double Long, double Short, double Angle) {
  const double Cos = std::cos(Angle * std::numbers::pi / 180.0);
  const double Sin = std::sin(Angle * std::numbers::pi / 180.0);
  const double U = ((X - CX) * Cos - (Y - CY) * Sin) / Long;
  const double V = ((X - CX) * Sin + (Y - CY) * Cos) / Short;
  return (std::hypot(U, V) - 1.0) * Short;
}

// ---------------------------------------------------------------------------------------------
// The picture: each part is filled and ringed by a dark outline, back to front, so every part's
// outline separates it from what lies behind it.

struct Sample {
  Colour Paint;
  bool Covered = false;
};

// Paints one part into S: Inside is its signed distance at the sample.
void Layer(Sample& S, double Inside, double Line, Colour Fill, Colour Outline) {
  if (Inside < 0.0) {
    S = {Fill, true};
  } else if (Inside < Line) {
    S = {Outline, true};
  }
}

// The drawing's numbers, shared by the pixels and the SVG file.
constexpr Colour SkyTop{62, 128, 212};
constexpr Colour SkyBottom{170, 214, 246};
constexpr Colour SkyLine{26, 52, 104};
constexpr Colour Feather{250, 252, 255};
constexpr Colour FeatherShade{200, 212, 230};
constexpr Colour FeatherLine{58, 68, 96};
constexpr Colour GoldLight{255, 232, 120};
constexpr Colour GoldShadow{204, 142, 24};
constexpr Colour GoldLine{88, 50, 6};

// The sky's patch, outline included; its colour runs from SkyTop at the top to SkyBottom.
constexpr double DiscRadius = 0.47;
// The wing: a fan of three feathers rising from the key's shaft, each an ellipse as long as
// its length and FeatherWidth wide, drawn back to front; their colour runs from Feather at
// FeatherFrom down to FeatherShade at FeatherTo.
constexpr double WingRootX = 0.55;
constexpr double WingRootY = 0.57;
struct FeatherShape {
  double Angle;  // degrees counter-clockwise from the right
  double Length;
};
constexpr std::array<FeatherShape, 3> Feathers{{{132.0, 0.25}, {98.0, 0.31}, {62.0, 0.37}}};
constexpr double FeatherWidth = 0.068;
constexpr double FeatherFrom = 0.2;
constexpr double FeatherTo = 0.6;
// The key: a ring (the bow) on the left, the shaft, two teeth under its right end; one shape,
// lit from above: GoldLight at GoldFrom down to GoldShadow at GoldTo.
constexpr double ShaftY = 0.63;
constexpr double BowX = 0.255;
constexpr double BowOuter = 0.175;
constexpr double BowInner = 0.075;
constexpr double ShaftLeft = 0.40;
constexpr double ShaftRight = 0.86;
constexpr double ShaftRadius = 0.062;
struct Tooth {
  double Left, Right, Bottom;  // hanging from the shaft's middle
};
constexpr std::array<Tooth, 2> Teeth{{{0.655, 0.735, 0.80}, {0.785, 0.855, 0.755}}};
constexpr double GoldFrom = 0.48;
constexpr double GoldTo = 0.78;

double FeatherCentreX(const FeatherShape& Shape) {
  return WingRootX + Shape.Length / 2.0 * std::cos(Shape.Angle * std::numbers::pi / 180.0);
}

double FeatherCentreY(const FeatherShape& Shape) {
  return WingRootY - Shape.Length / 2.0 * std::sin(Shape.Angle * std::numbers::pi / 180.0);
}

// The icon at one point of the unit square (x to the right, y down). Line is the outline's
// width: one pixel at the small sizes, thinner than that never.
Sample IconAt(double X, double Y, double Line) {
  Sample S;
  Layer(S, Circle(X, Y, 0.5, 0.5, DiscRadius - Line), Line, Mix(SkyTop, SkyBottom, Y), SkyLine);
  if (!S.Covered) {
    return S;
  }
  for (const FeatherShape& Shape : Feathers) {
    Layer(S,
          Ellipse(X, Y, FeatherCentreX(Shape), FeatherCentreY(Shape), Shape.Length / 2.0,
                  FeatherWidth, Shape.Angle),
          Line, Mix(Feather, FeatherShade, (Y - FeatherFrom) / (FeatherTo - FeatherFrom)),
          FeatherLine);
  }
  double Key = std::min(Ring(X, Y, BowX, ShaftY, BowOuter, BowInner),
                        Capsule(X, Y, ShaftLeft, ShaftY, ShaftRight, ShaftY, ShaftRadius));
  for (const Tooth& T : Teeth) {
    Key = std::min(Key, Box(X, Y, T.Left, ShaftY, T.Right, T.Bottom));
  }
  Layer(S, Key, Line, Mix(GoldLight, GoldShadow, (Y - GoldFrom) / (GoldTo - GoldFrom)), GoldLine);
  return S;
}

// The icon, its drawing scaled by Zoom about the middle; where it leaves the square uncovered,
// transparent, or Backdrop when one is given.
RgbaImage DrawIcon(int Size, double Zoom = 1.0, std::optional<Colour> Backdrop = std::nullopt) {
  constexpr int Samples = 8;
  const double Line = std::max(1.0 / (Size * Zoom), 0.022);
  RgbaImage Picture{Size, Size,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(Size) * Size * 4)};
  for (int PY = 0; PY < Size; ++PY) {
    for (int PX = 0; PX < Size; ++PX) {
      // Averaged with premultiplied alpha, so the transparent corners add no colour to the rim.
      Colour Sum;
      int Covered = 0;
      for (int SY = 0; SY < Samples; ++SY) {
        for (int SX = 0; SX < Samples; ++SX) {
          const double X = 0.5 + ((PX + (SX + 0.5) / Samples) / Size - 0.5) / Zoom;
          const double Y = 0.5 + ((PY + (SY + 0.5) / Samples) / Size - 0.5) / Zoom;
          Sample S = IconAt(X, Y, Line);
          if (!S.Covered && Backdrop) {
            S = {*Backdrop, true};
          }
          if (S.Covered) {
            Sum = {Sum.R + S.Paint.R, Sum.G + S.Paint.G, Sum.B + S.Paint.B};
            ++Covered;
          }
        }
      }
      const std::size_t At = (static_cast<std::size_t>(PY) * Size + PX) * 4;
      if (Covered > 0) {
        Picture.Bytes[At] = static_cast<std::uint8_t>(std::lround(Sum.R / Covered));
        Picture.Bytes[At + 1] = static_cast<std::uint8_t>(std::lround(Sum.G / Covered));
        Picture.Bytes[At + 2] = static_cast<std::uint8_t>(std::lround(Sum.B / Covered));
        Picture.Bytes[At + 3] =
            static_cast<std::uint8_t>(std::lround(255.0 * Covered / (Samples * Samples)));
      }
    }
  }
  return Picture;
}

// ---------------------------------------------------------------------------------------------
// The file formats

// Bytes: 2 or 4.
void PutLittleEndian(std::vector<std::uint8_t>& Out, std::uint32_t Value, int Bytes) {
  for (int I = 0; I < Bytes; ++I) {
    Out.push_back(static_cast<std::uint8_t>(Value >> (8U * static_cast<unsigned>(I))));
  }
}

// One icon image as Windows keeps it below 256 pixels: a 32-bit bitmap with alpha (rows bottom
// up, the header's height counting the mask too) followed by the 1-bit mask of the transparent
// pixels, for the programs that draw without alpha.
std::vector<std::uint8_t> IconBitmap(const RgbaImage& Picture) {
  const int Size = Picture.Width;
  const int MaskRowBytes = (Size + 31) / 32 * 4;
  std::vector<std::uint8_t> Out;
  PutLittleEndian(Out, 40, 4);
  PutLittleEndian(Out, static_cast<std::uint32_t>(Size), 4);
  PutLittleEndian(Out, static_cast<std::uint32_t>(Size * 2), 4);
  PutLittleEndian(Out, 1, 2);   // planes
  PutLittleEndian(Out, 32, 2);  // bits a pixel
  PutLittleEndian(Out, 0, 4);   // uncompressed
  PutLittleEndian(Out, static_cast<std::uint32_t>(Size * Size * 4 + MaskRowBytes * Size), 4);
  Out.insert(Out.end(), 16, 0);  // resolution and palette: unused
  for (int Y = Size - 1; Y >= 0; --Y) {
    for (int X = 0; X < Size; ++X) {
      const std::uint8_t* P = &Picture.Bytes[(static_cast<std::size_t>(Y) * Size + X) * 4];
      Out.insert(Out.end(), {P[2], P[1], P[0], P[3]});
    }
  }
  for (int Y = Size - 1; Y >= 0; --Y) {
    std::vector<std::uint8_t> Row(static_cast<std::size_t>(MaskRowBytes), 0);
    for (int X = 0; X < Size; ++X) {
      if (Picture.Bytes[(static_cast<std::size_t>(Y) * Size + X) * 4 + 3] == 0) {
        Row[static_cast<std::size_t>(X / 8)] |= static_cast<std::uint8_t>(0x80U >> (X % 8));
      }
    }
    Out.insert(Out.end(), Row.begin(), Row.end());
  }
  return Out;
}

// An .ico file: its directory, then each image; 256 pixels as PNG, as Windows expects it.
std::vector<std::uint8_t> EncodeIco(std::span<const RgbaImage> Pictures) {
  std::vector<std::vector<std::uint8_t>> Images;
  for (const RgbaImage& Picture : Pictures) {
    Images.push_back(Picture.Width >= 256 ? png::EncodePng(Picture) : IconBitmap(Picture));
  }
  std::vector<std::uint8_t> Out;
  PutLittleEndian(Out, 0, 2);
  PutLittleEndian(Out, 1, 2);  // an icon, not a cursor
  PutLittleEndian(Out, static_cast<std::uint32_t>(Images.size()), 2);
  std::uint32_t Offset = 6 + 16 * static_cast<std::uint32_t>(Images.size());
  for (std::size_t I = 0; I < Images.size(); ++I) {
    const int Size = Pictures[I].Width;
    Out.push_back(static_cast<std::uint8_t>(Size >= 256 ? 0 : Size));  // 0 means 256
    Out.push_back(static_cast<std::uint8_t>(Size >= 256 ? 0 : Size));
    PutLittleEndian(Out, 0, 2);   // no palette
    PutLittleEndian(Out, 1, 2);   // planes
    PutLittleEndian(Out, 32, 2);  // bits a pixel
    PutLittleEndian(Out, static_cast<std::uint32_t>(Images[I].size()), 4);
    PutLittleEndian(Out, Offset, 4);
    Offset += static_cast<std::uint32_t>(Images[I].size());
  }
  for (const auto& Image : Images) {
    Out.insert(Out.end(), Image.begin(), Image.end());
  }
  return Out;
}

// The same drawing as an SVG file for the theme's scalable icon, 256 units square, with the
// outline of the large sizes. Each part is painted twice, as the pixels are: outline colour
// with a stroke as wide as two outlines, then its fill over the inner half of that stroke.
std::string HexColour(Colour C) {
  std::array<char, 8> Text{};
  std::snprintf(Text.data(), Text.size(), "#%02x%02x%02x", static_cast<unsigned>(C.R),
                static_cast<unsigned>(C.G), static_cast<unsigned>(C.B));
  return Text.data();
}

std::string Number(double Value) {
  std::array<char, 32> Text{};
  std::snprintf(Text.data(), Text.size(), "%.2f", Value * 256.0);
  return Text.data();
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// <Name key='value' ...>Content</Name>, or <Name key='value' .../> without content.
std::string Element(const std::string& Name, const Attributes& List,
                    const std::string& Content = {}) {
  std::string Out = "<" + Name;
  for (const auto& [Key, Value] : List) {
    Out.append(" ").append(Key).append("='").append(Value).append("'");
  }
  if (Content.empty()) {
    return Out + "/>\n";
  }
  Out.append(">\n").append(Content).append("</").append(Name).append(">\n");
  return Out;
}

std::string Gradient(const std::string& Id, Colour From, Colour To, double Top, double Bottom) {
  return Element("linearGradient",
                 {{"id", Id},
                  {"gradientUnits", "userSpaceOnUse"},
                  {"x1", "0"},
                  {"y1", Number(Top)},
                  {"x2", "0"},
                  {"y2", Number(Bottom)}},
                 Element("stop", {{"offset", "0"}, {"stop-color", HexColour(From)}}) +
                     Element("stop", {{"offset", "1"}, {"stop-color", HexColour(To)}}));
}

// One part: Shapes (elements without paint) in the outline colour with a stroke as wide as two
// outlines, then in Fill over the inner half of that stroke.
std::string OutlinedPart(const std::string& Shapes, Colour Outline, const std::string& Fill,
                         double Line) {
  return Element("g",
                 {{"fill", HexColour(Outline)},
                  {"stroke", HexColour(Outline)},
                  {"stroke-width", Number(2 * Line)},
                  {"stroke-linejoin", "round"}},
                 Shapes) +
         Element("g", {{"fill", Fill}}, Shapes);
}

std::string Rect(double Left, double Top, double Right, double Bottom, double Round) {
  return Element("rect", {{"x", Number(Left)},
                          {"y", Number(Top)},
                          {"width", Number(Right - Left)},
                          {"height", Number(Bottom - Top)},
                          {"rx", Number(Round)}});
}

std::string CirclePath(double CX, double CY, double R) {
  const std::string Radii = Number(R) + "," + Number(R);
  return "M" + Number(CX - R) + "," + Number(CY) + "a" + Radii + " 0 1,0 " + Number(2 * R) + ",0a" +
         Radii + " 0 1,0 " + Number(-2 * R) + ",0Z";
}

std::string SvgIcon() {
  constexpr double Line = 0.022;
  std::string Content =
      Element("defs", {},
              Gradient("sky", SkyTop, SkyBottom, 0.0, 1.0) +
                  Gradient("feather", Feather, FeatherShade, FeatherFrom, FeatherTo) +
                  Gradient("gold", GoldLight, GoldShadow, GoldFrom, GoldTo));
  Content += OutlinedPart(
      Element("circle",
              {{"cx", Number(0.5)}, {"cy", Number(0.5)}, {"r", Number(DiscRadius - Line)}}),
      SkyLine, "url(#sky)", Line);
  // A feather's outline is the ellipse grown by the same factor along both axes, as the
  // pixels' distance to an ellipse makes it.
  for (const FeatherShape& Shape : Feathers) {
    const std::string CX = Number(FeatherCentreX(Shape));
    const std::string CY = Number(FeatherCentreY(Shape));
    std::string Turn = "rotate(" + std::to_string(-Shape.Angle);
    Turn.append(" ").append(CX).append(" ").append(CY).append(")");
    const double Grow = 1.0 + Line / FeatherWidth;
    Content += Element("ellipse", {{"fill", HexColour(FeatherLine)},
                                   {"cx", CX},
                                   {"cy", CY},
                                   {"rx", Number(Shape.Length / 2.0 * Grow)},
                                   {"ry", Number(FeatherWidth * Grow)},
                                   {"transform", Turn}});
    Content += Element("ellipse", {{"fill", "url(#feather)"},
                                   {"cx", CX},
                                   {"cy", CY},
                                   {"rx", Number(Shape.Length / 2.0)},
                                   {"ry", Number(FeatherWidth)},
                                   {"transform", Turn}});
  }
  std::string Key = Element(
      "path", {{"fill-rule", "evenodd"},
               {"d", CirclePath(BowX, ShaftY, BowOuter) + CirclePath(BowX, ShaftY, BowInner)}});
  Key += Rect(ShaftLeft - ShaftRadius, ShaftY - ShaftRadius, ShaftRight + ShaftRadius,
              ShaftY + ShaftRadius, ShaftRadius);
  for (const Tooth& T : Teeth) {
    Key += Rect(T.Left, ShaftY, T.Right, T.Bottom, 0.0);
  }
  Content += OutlinedPart(Key, GoldLine, "url(#gold)", Line);
  return Element("svg",
                 {{"xmlns", "http://www.w3.org/2000/svg"},
                  {"width", "256"},
                  {"height", "256"},
                  {"viewBox", "0 0 256 256"}},
                 Content);
}

// The C++ definition of WindowIcon (window_icon.h): the pixels as 0xAARRGGBB.
std::string WindowIconSource(const RgbaImage& Picture) {
  std::string Out =
      "// Written by tools/make_icon at build time: the game's icon for its window.\n"
      "#include \"screen/window_icon.h\"\n\n"
      "namespace {\n"
      "const std::uint32_t Pixels[] = {\n";
  std::array<char, 16> Number{};
  for (std::size_t I = 0; I < Picture.Bytes.size(); I += 4) {
    const std::uint32_t Argb = static_cast<std::uint32_t>(Picture.Bytes[I + 3]) << 24U |
                               static_cast<std::uint32_t>(Picture.Bytes[I]) << 16U |
                               static_cast<std::uint32_t>(Picture.Bytes[I + 1]) << 8U |
                               Picture.Bytes[I + 2];
    std::snprintf(Number.data(), Number.size(), "0x%08X,", static_cast<unsigned>(Argb));
    Out += Number.data();
    Out += (I / 4 + 1) % 8 == 0 ? '\n' : ' ';
  }
  Out += "};\n}  // namespace\n\n";
  Out += "const TWindowIcon WindowIcon{" + std::to_string(Picture.Width) + ", Pixels};\n";
  return Out;
}

void WriteText(const std::filesystem::path& Path, const std::string& Text) {
  std::ofstream File(Path, std::ios::binary);
  File << Text;
  if (!File.flush()) {
    throw std::runtime_error("Cannot write " + Path.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icon OUTPUT_DIR\n";
    return 2;
  }
  try {
    const std::filesystem::path Directory = argv[1];
    std::filesystem::create_directories(Directory);
    for (const int Size : IconSizes) {
      bmp::WriteBytes(Directory / ("fimbo-" + std::to_string(Size) + ".png"),
                      png::EncodePng(DrawIcon(Size)));
    }
    std::vector<RgbaImage> ForWindows;
    ForWindows.reserve(WindowsIconSizes.size());
    for (const int Size : WindowsIconSizes) {
      ForWindows.push_back(DrawIcon(Size));
    }
    bmp::WriteBytes(Directory / "fimbo.ico", EncodeIco(ForWindows));
    WriteText(Directory / "window_icon_pixels.cpp", WindowIconSource(DrawIcon(WindowIconSize)));
    WriteText(Directory / "fimbo.svg", SvgIcon());
    for (const int Size : WebIconSizes) {
      bmp::WriteBytes(Directory / ("fimbo-" + std::to_string(Size) + ".png"),
                      png::EncodePng(DrawIcon(Size)));
    }
    bmp::WriteBytes(Directory / ("fimbo-maskable-" + std::to_string(MaskableIconSize) + ".png"),
                    png::EncodePng(DrawIcon(MaskableIconSize, MaskableZoom, SkyLine)));
    bmp::WriteBytes(
        Directory / ("fimbo-apple-touch-" + std::to_string(AppleTouchIconSize) + ".png"),
        png::EncodePng(DrawIcon(AppleTouchIconSize, MaskableZoom, SkyLine)));
  } catch (const std::exception& Error) {
    std::cerr << "make_icon: " << Error.what() << '\n';
    return 1;
  }
  return 0;
}
