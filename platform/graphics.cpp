#include "graphics.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bmp_file.h"
#include "integer.h"

namespace {

// The whole content of FileName; throws EFOpenError when it is not a readable file.
std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
  std::error_code Error;
  if (!std::filesystem::is_regular_file(FileName, Error)) {
    throw EFOpenError(FileName);
  }
  std::ifstream In(FileName, std::ios::binary | std::ios::ate);
  const std::streamoff Size = In ? static_cast<std::streamoff>(In.tellg()) : -1;
  if (Size < 0) {
    throw EFOpenError(FileName);
  }
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Size));
  In.seekg(0);
  if (!In.read(reinterpret_cast<char*>(Bytes.data()), Size)) {
    throw EFOpenError(FileName);
  }
  return Bytes;
}

}  // namespace

int TCanvas::Width() const { return FOwner->FWidth; }

int TCanvas::Height() const { return FOwner->FHeight; }

TColor TCanvas::Pixels(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FOwner->FWidth || Y >= FOwner->FHeight) {
    throw ERangeError();
  }
  return FOwner->FPixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(FOwner->FWidth) +
                         static_cast<std::size_t>(X)];
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FOwner->FWidth || Y >= FOwner->FHeight) {
    throw ERangeError();
  }
  FOwner->FPixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(FOwner->FWidth) +
                  static_cast<std::size_t>(X)] = Color;
}

void TCanvas::FillRect(const TRect& Rect) {
  const int Left = std::max(Rect.Left, 0);
  const int Top = std::max(Rect.Top, 0);
  const int Right = std::min(Rect.Right, FOwner->FWidth);
  const int Bottom = std::min(Rect.Bottom, FOwner->FHeight);
  for (int Y = Top; Y < Bottom; ++Y) {
    auto Row = FOwner->FPixels.begin() + static_cast<std::ptrdiff_t>(Y) * FOwner->FWidth;
    std::fill(Row + Left, Row + Right, Brush.Color);
  }
}

void TCanvas::Draw(int X, int Y, const TBitmap& Source) {
  // The part of Source that lands on this canvas, computed in 64 bits so that positions near
  // the ends of the int range cannot overflow.
  const std::int64_t Left = std::max<std::int64_t>(X, 0);
  const std::int64_t Top = std::max<std::int64_t>(Y, 0);
  const std::int64_t Right =
      std::min<std::int64_t>(static_cast<std::int64_t>(X) + Source.FWidth, FOwner->FWidth);
  const std::int64_t Bottom =
      std::min<std::int64_t>(static_cast<std::int64_t>(Y) + Source.FHeight, FOwner->FHeight);
  if (Left >= Right || Top >= Bottom) {
    return;
  }
  const auto Count = static_cast<std::ptrdiff_t>(Right - Left);
  for (std::int64_t Row = Top; Row < Bottom; ++Row) {
    const auto* From = Source.FPixels.data() + (Row - Y) * Source.FWidth + (Left - X);
    auto* To = FOwner->FPixels.data() + Row * FOwner->FWidth + Left;
    if (Source.Transparent) {
      const TColor Hidden = Source.TransparentColor;
      for (std::ptrdiff_t I = 0; I < Count; ++I) {
        if (From[I] != Hidden) {
          To[I] = From[I];
        }
      }
    } else {
      std::copy_n(From, Count, To);
    }
  }
}

void TBitmap::SetSize(int Width, int Height) {
  if (Width < 0 || Height < 0) {
    throw ERangeError();
  }
  FPixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), clBlack);
  FWidth = Width;
  FHeight = Height;
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  const std::vector<std::uint8_t> Bytes = ReadWholeFile(FileName);
  std::optional<TDecodedPicture> Picture = DecodeBmp(Bytes);
  if (!Picture || Picture->Width <= 0 || Picture->Height <= 0) {
    throw EInvalidGraphic(FileName);
  }
  FPixels = std::move(Picture->Pixels);
  FWidth = Picture->Width;
  FHeight = Picture->Height;
}
