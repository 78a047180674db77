#include "graphics/graphics.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "graphics/owed_places.h"
#include "graphics/pixel_copy.h"
#include "runtime/integer.h"

namespace {

// Pixels of one layout as pixels of another: the same, or red and blue changed places.
TPixel Converted(TPixel Pixel, bool Swap) {
  return Swap ? PixelOfColor(Pixel, TPixelLayout::Xrgb) : Pixel;
}

// A copy of Rows rows of Count pixels, from Source's offset From into Target's offset To,
// whose rows are SourceStride and TargetStride pixels apart: the offsets of each row's first
// pixel are stepped row by row.
struct TRowCopy {
  const TPixel* Source;
  std::ptrdiff_t SourceStride;
  std::ptrdiff_t From;
  TPixel* Target;
  std::ptrdiff_t TargetStride;
  std::ptrdiff_t To;
  std::ptrdiff_t Count;
  std::ptrdiff_t Rows;
};

// Every pixel as it is, row by row from the top, also when the source is the target.
void CopyRows(const TRowCopy& Copy) {
  std::ptrdiff_t From = Copy.From;
  std::ptrdiff_t To = Copy.To;
  for (std::ptrdiff_t Row = 0; Row < Copy.Rows;
       ++Row, From += Copy.SourceStride, To += Copy.TargetStride) {
    std::copy_n(Copy.Source + From, Copy.Count, Copy.Target + To);
  }
}

// Every pixel with red and blue changed places: the source is of the other layout.
void CopySwapped(const TRowCopy& Copy) {
  std::ptrdiff_t From = Copy.From;
  std::ptrdiff_t To = Copy.To;
  for (std::ptrdiff_t Row = 0; Row < Copy.Rows;
       ++Row, From += Copy.SourceStride, To += Copy.TargetStride) {
    for (std::ptrdiff_t I = 0; I < Copy.Count; ++I) {
      Copy.Target[To + I] = Converted(Copy.Source[From + I], true);
    }
  }
}

// The pixels that are not Hidden, pixel by pixel (converted when Swap): for a source of the
// other layout, or one drawn onto itself, whose runs cannot be copied whole.
void CopyTransparent(const TRowCopy& Copy, TPixel Hidden, bool Swap) {
  std::ptrdiff_t From = Copy.From;
  std::ptrdiff_t To = Copy.To;
  for (std::ptrdiff_t Row = 0; Row < Copy.Rows;
       ++Row, From += Copy.SourceStride, To += Copy.TargetStride) {
    for (std::ptrdiff_t I = 0; I < Copy.Count; ++I) {
      const TPixel Pixel = Copy.Source[From + I];
      if (Pixel != Hidden) {
        Copy.Target[To + I] = Converted(Pixel, Swap);
      }
    }
  }
}

// The write of Rect by a fill or a pixel: nothing to compare it with later.
TCanvasWrite WrittenAt(const TRect& Rect) {
  TCanvasWrite Write;
  Write.Rect = Rect;
  return Write;
}

}  // namespace

TCanvas::TCanvas(TBitmap& Owner) : FOwner(&Owner), FOwed(std::make_unique<TOwedPlaces>()) {}

TCanvas::~TCanvas() = default;

int TCanvas::Width() const { return FOwner->FWidth; }

int TCanvas::Height() const { return FOwner->FHeight; }

TColor TCanvas::Pixels(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FOwner->FWidth || Y >= FOwner->FHeight) {
    throw ERangeError();
  }
  Settle();
  return ColorOfPixel(
      FOwner->ReadPixels()[(static_cast<std::ptrdiff_t>(Y) * FOwner->LayoutStride()) + X],
      FOwner->FLayout);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FOwner->FWidth || Y >= FOwner->FHeight) {
    throw ERangeError();
  }
  const TRect Rect{X, Y, X + 1, Y + 1};
  BeforeWrite(Rect);
  FOwner->WritablePixels()[(static_cast<std::ptrdiff_t>(Y) * FOwner->LayoutStride()) + X] =
      PixelOfColor(Color, FOwner->FLayout);
  FOwner->RecordChange(Rect);
  FOwed->NoteWrite(WrittenAt(Rect));
}

void TCanvas::FillRect(const TRect& Rect) {
  const int Left = std::max(Rect.Left, 0);
  const int Top = std::max(Rect.Top, 0);
  const int Right = std::min(Rect.Right, FOwner->FWidth);
  const int Bottom = std::min(Rect.Bottom, FOwner->FHeight);
  if (Left >= Right || Top >= Bottom) {
    return;
  }
  const TRect Filled{Left, Top, Right, Bottom};
  BeforeWrite(Filled);
  TPixel* Pixels = FOwner->WritablePixels();
  const TPixel Pixel = PixelOfColor(Brush.Color, FOwner->FLayout);
  const std::ptrdiff_t Stride = FOwner->LayoutStride();
  for (int Row = Top; Row < Bottom; ++Row) {
    TPixel* Start = Pixels + (static_cast<std::ptrdiff_t>(Row) * Stride);
    std::fill(Start + Left, Start + Right, Pixel);
  }
  FOwner->RecordChange(Filled);
  FOwed->NoteWrite(WrittenAt(Filled));
}

void TCanvas::Draw(int X, int Y, const TBitmap& Source) {
  // Source's pixels as they are (when it is this bitmap, everything owed is copied back).
  Source.Settle();
  // The part of Source that lands on this canvas, computed in 64 bits so that positions near
  // the ends of the int range cannot overflow; of a transparent one, only the part that shows.
  TBitmap::TShown* Runs = Source.Transparent
                              ? &Source.Shown(PixelOfColor(Source.TransparentColor, Source.FLayout))
                              : nullptr;
  const TRect Shown = Runs != nullptr ? Runs->Box : TRect{0, 0, Source.FWidth, Source.FHeight};
  const std::int64_t Left = std::max<std::int64_t>(static_cast<std::int64_t>(X) + Shown.Left, 0);
  const std::int64_t Top = std::max<std::int64_t>(static_cast<std::int64_t>(Y) + Shown.Top, 0);
  const std::int64_t Right =
      std::min<std::int64_t>(static_cast<std::int64_t>(X) + Shown.Right, FOwner->FWidth);
  const std::int64_t Bottom =
      std::min<std::int64_t>(static_cast<std::int64_t>(Y) + Shown.Bottom, FOwner->FHeight);
  if (Left >= Right || Top >= Bottom) {
    return;
  }
  // Inside the canvas, so each edge fits an int.
  const TRect Clip{static_cast<int>(Left), static_cast<int>(Top), static_cast<int>(Right),
                   static_cast<int>(Bottom)};
  const bool OntoItself = &Source == FOwner;
  const bool SameLayout = Source.FLayout == FOwner->FLayout;
  // A background is kept for copying back later, so one whose pixels are placed somewhere
  // (they move when that memory goes) is drawn as any picture.
  if (!Source.Transparent && !OntoItself && SameLayout && Source.FPlaced == nullptr) {
    DrawBackground(X, Y, Source, Clip);
    return;
  }
  TCanvasWrite Write = WriteOf(X, Y, Source, Clip);
  if (OntoItself || !SameLayout) {
    Write.Source.reset();
  } else if (FOwed->AlreadyThere(Write)) {
    // Where other writes took parts of it since, those parts alone are drawn again.
    for (const TRect& Owed : FOwed->Copied()) {
      CopyBackPixels(Owed);
    }
    for (const TRect& Part : FOwed->Redrawn()) {
      DrawPixels(X, Y, Source, Part);
      FOwner->RecordChange(Part);
    }
    return;
  }
  BeforeWrite(Clip);
  DrawPixels(X, Y, Source, Clip);
  FOwner->RecordChange(Clip);
  FOwed->NoteWrite(std::move(Write));
}

void TCanvas::DrawPixels(int X, int Y, const TBitmap& Source, const TRect& Part) {
  const bool OntoItself = &Source == FOwner;
  const bool Swap = Source.FLayout != FOwner->FLayout;
  TBitmap::TShown* Runs = Source.Transparent && !Swap && !OntoItself
                              ? &Source.Shown(PixelOfColor(Source.TransparentColor, Source.FLayout))
                              : nullptr;
  // The target first: its pixels may be copied out of shared storage, the source's with them
  // when it is this bitmap.
  TPixel* Target = FOwner->WritablePixels();
  const TPixel* Pixels = Source.ReadPixels();
  const std::ptrdiff_t Width = FOwner->LayoutStride();
  const std::ptrdiff_t SourceWidth = Source.LayoutStride();
  // Part's corner in the source: inside it, since Part lies inside Source placed at (X, Y).
  const auto FromLeft = static_cast<std::ptrdiff_t>(static_cast<std::int64_t>(Part.Left) - X);
  const auto FromTop = static_cast<std::ptrdiff_t>(static_cast<std::int64_t>(Part.Top) - Y);
  const std::ptrdiff_t Count = Part.Right - Part.Left;
  const std::ptrdiff_t Rows = Part.Bottom - Part.Top;
  const TRowCopy Copy{
      Pixels, SourceWidth, (FromTop * SourceWidth) + FromLeft,
      Target, Width,       (static_cast<std::ptrdiff_t>(Part.Top) * Width) + Part.Left,
      Count,  Rows};
  if (Runs != nullptr) {
    TBitmap::DrawRuns(*Runs, Pixels, Target + Copy.To, Width,
                      {static_cast<int>(FromLeft), static_cast<int>(FromTop),
                       static_cast<int>(FromLeft + Count), static_cast<int>(FromTop + Rows)});
  } else if (Source.Transparent) {
    CopyTransparent(Copy, PixelOfColor(Source.TransparentColor, Source.FLayout), Swap);
  } else if (Swap) {
    CopySwapped(Copy);
  } else {
    CopyRows(Copy);
  }
}

// The background drawn again where it was, unchanged since, writes nothing: everything written
// since is owed a copy back. Drawn whole, what is owed outside it is copied back first.
void TCanvas::DrawBackground(int X, int Y, const TBitmap& Source, const TRect& Clip) {
  if (FOwed->RedrawBackground(Source.FIdentity, Source.FChangeCount, X, Y, Clip)) {
    return;
  }
  for (const TRect& Owed : FOwed->BeforeBackground(Clip)) {
    CopyBackPixels(Owed);
  }
  TPixel* Target = FOwner->WritablePixels();
  // Not placed (a background is drawn so only from its own pixels): rows as wide as it.
  CopyRect(Source.FPixels->data(), Source.FWidth, X, Y, Target, FOwner->LayoutStride(), Clip);
  FOwner->RecordChange(Clip);
  FOwed->BackgroundDrawn(
      {Source.FIdentity, Source.FPixels, Source.FWidth, Source.FChangeCount, X, Y, Clip});
  // Kept for copying back later: never written in place from now on.
  Source.FPixelsShared = true;
}

TCanvasWrite TCanvas::WriteOf(int X, int Y, const TBitmap& Source, const TRect& Clip) const {
  TCanvasWrite Write = WrittenAt(Clip);
  Write.Source = Source.FIdentity;
  Write.SourceChangeCount = Source.FChangeCount;
  Write.X = X;
  Write.Y = Y;
  Write.Transparent = Source.Transparent;
  Write.Hidden = Source.Transparent ? PixelOfColor(Source.TransparentColor, Source.FLayout) : 0;
  return Write;
}

void TCanvas::BeforeWrite(const TRect& Rect) {
  if (!FOwed->Owes()) {
    return;
  }
  for (const TRect& Owed : FOwed->BeforeWrite(Rect)) {
    CopyBackPixels(Owed);
  }
}

// Recorded, so that the record of changes lists them as they were written.
void TCanvas::CopyBackPixels(const TRect& Restore) const {
  if (IsEmpty(Restore)) {
    return;
  }
  const TBackground& Background = *FOwed->Background();
  TPixel* Target = FOwner->WritablePixels();
  CopyRect(Background.Pixels->data(), Background.SourceWidth, Background.X, Background.Y, Target,
           FOwner->LayoutStride(), Restore);
  FOwner->RecordChange(Restore);
}

void TCanvas::Settle() const {
  if (!FOwed->Owes()) {
    return;
  }
  for (const TRect& Owed : FOwed->TakeAll()) {
    CopyBackPixels(Owed);
  }
}

void TCanvas::Forget() { FOwed->Forget(); }
