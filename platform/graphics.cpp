/*
 * Gives bitmaps a canvas to read, fill and draw on, and loads BMP pictures into them. Pixels lie
 * in one array row by row, so (X, Y) is at Y * width + X, and the canvas works directly on its
 * owner's array. Each canvas write is followed by a record of the rectangle it touched, numbered
 * by a running change count. An opaque draw remembers the source, the position and that count, so
 * that the same draw made again copies only the places changed in between.
 */
#include "graphics.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bmp_file.h"
#include "built_in_files.h"
#include "integer.h"

namespace {

// The whole content of FileName; throws EFOpenError when it is not a readable file.
std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
  std::error_code Error;
  // With an error code passed in, a failing query gives false instead of a filesystem exception,
  // so callers see EFOpenError here too.
  if (!std::filesystem::is_regular_file(FileName, Error)) {
    throw EFOpenError(FileName);
  }
  // Opened at its end, so that the position read next is the file's size.
  std::ifstream In(FileName, std::ios::binary | std::ios::ate);
  const std::streamoff Size = In ? static_cast<std::streamoff>(In.tellg()) : -1;
  if (Size < 0) {
    throw EFOpenError(FileName);
  }
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Size));
  In.seekg(0);
  // Fails when fewer than Size bytes arrive; an empty file passes and gives an empty vector.
  if (!In.read(reinterpret_cast<char*>(Bytes.data()), Size)) {
    throw EFOpenError(FileName);
  }
  return Bytes;
}

// Rectangles kept in a bitmap's record of changes; older ones are forgotten (whoever asks
// for them then takes the whole picture as changed). A tick of the game records a few dozen.
constexpr std::size_t MaxChanges = 1024;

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
  // Right and Bottom are exclusive, so one pixel is a rectangle 1 wide and 1 high.
  FOwner->RecordChange({X, Y, X + 1, Y + 1});
}

// Unlike SetPixel, clips instead of throwing: on a canvas 100 wide, Left -5 and Right 20 fill
// columns 0 to 19.
void TCanvas::FillRect(const TRect& Rect) {
  const int Left = std::max(Rect.Left, 0);
  const int Top = std::max(Rect.Top, 0);
  const int Right = std::min(Rect.Right, FOwner->FWidth);
  const int Bottom = std::min(Rect.Bottom, FOwner->FHeight);
  if (Left >= Right || Top >= Bottom) {
    return;
  }
  for (int Y = Top; Y < Bottom; ++Y) {
    auto Row = FOwner->FPixels.begin() + static_cast<std::ptrdiff_t>(Y) * FOwner->FWidth;
    std::fill(Row + Left, Row + Right, Brush.Color);
  }
  FOwner->RecordChange({Left, Top, Right, Bottom});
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
  // Inside the canvas, so each edge fits an int.
  const TRect Clip{static_cast<int>(Left), static_cast<int>(Top), static_cast<int>(Right),
                   static_cast<int>(Bottom)};
  if (Source.Transparent) {
    const TColor Hidden = Source.TransparentColor;
    const std::ptrdiff_t Count = Clip.Right - Clip.Left;
    for (int Row = Clip.Top; Row < Clip.Bottom; ++Row) {
      // With Y = -3, canvas row 0 reads source row 3; Left - X skips the columns cut off on the
      // left in the same way.
      const TColor* From =
          Source.FPixels.data() + (static_cast<std::int64_t>(Row) - Y) * Source.FWidth + (Left - X);
      TColor* To =
          FOwner->FPixels.data() + static_cast<std::ptrdiff_t>(Row) * FOwner->FWidth + Clip.Left;
      // Every pixel is written (with its own colour where hidden): a loop without branches,
      // which the compiler turns into vector instructions.
      for (std::ptrdiff_t I = 0; I < Count; ++I) {
        To[I] = From[I] == Hidden ? To[I] : From[I];
      }
    }
    // The whole clip is recorded, hidden pixels included. FWholeDraw stays, so a background drawn
    // again afterwards finds this rectangle and paints over it.
    FOwner->RecordChange(Clip);
    return;
  }
  const bool OntoItself = &Source == FOwner;
  if (!OntoItself && RedrawChanges(X, Y, Source, Clip)) {
    return;
  }
  Copy(X, Y, Source, Clip);
  FOwner->RecordChange(Clip);
  // A bitmap drawn onto itself moves its own pixels: drawing it again is no repetition.
  FWholeDraw.reset();
  if (!OntoItself) {
    // Taken after RecordChange, so this draw's own rectangle does not count as a later change.
    FWholeDraw = TWholeDraw{Source.FIdentity, Source.FChangeCount, X, Y, FOwner->FChangeCount};
  }
}

bool TCanvas::RedrawChanges(int X, int Y, const TBitmap& Source, const TRect& Clip) {
  // Source's change count must match too: a source altered since the last draw has to be copied
  // whole.
  if (!FWholeDraw || FWholeDraw->X != X || FWholeDraw->Y != Y ||
      FWholeDraw->SourceChangeCount != Source.FChangeCount ||
      FWholeDraw->Source.lock() != Source.FIdentity) {
    return false;
  }
  const auto Changes = FOwner->ChangesSince(FWholeDraw->ChangeCount);
  // No list means the record was trimmed or the whole canvas changed, for example by SetSize.
  if (!Changes) {
    return false;
  }
  // Copied out first: redrawing records changes of its own.
  FRedrawn.clear();
  std::int64_t Redrawn = 0;
  for (const TRect& Change : *Changes) {
    const TRect Part = Intersection(Change, Clip);
    if (!IsEmpty(Part)) {
      FRedrawn.push_back(Part);
      Redrawn += Area(Part);
    }
  }
  // Overlaps count twice: for a clip of 100 x 100, two changes of the same 80 x 80 area add up to
  // 12800, over 10000, so one full copy is made instead.
  if (Redrawn >= Area(Clip)) {
    return false;
  }
  for (const TRect& Part : FRedrawn) {
    Copy(X, Y, Source, Part);
    FOwner->RecordChange(Part);
  }
  // Moves past the records just added, which the next redraw would otherwise copy again.
  FWholeDraw->ChangeCount = FOwner->FChangeCount;
  return true;
}

// Does no clipping or recording: Clip must lie inside both the canvas and Source placed at (X, Y),
// and the caller records the change.
void TCanvas::Copy(int X, int Y, const TBitmap& Source, const TRect& Clip) {
  const std::ptrdiff_t Count = Clip.Right - Clip.Left;
  for (int Row = Clip.Top; Row < Clip.Bottom; ++Row) {
    const TColor* From = Source.FPixels.data() +
                         (static_cast<std::int64_t>(Row) - Y) * Source.FWidth +
                         (static_cast<std::int64_t>(Clip.Left) - X);
    TColor* To =
        FOwner->FPixels.data() + static_cast<std::ptrdiff_t>(Row) * FOwner->FWidth + Clip.Left;
    std::copy_n(From, Count, To);
  }
}

// FChanges[0] is the change that follows count FChangesFrom. With FChangesFrom 512 and
// FChangeCount 1030, Since 600 skips 88 entries, 1030 gives an empty list and 511 gives nothing.
// The span points into FChanges, so the next recorded change can invalidate it.
std::optional<std::span<const TRect>> TBitmap::ChangesSince(std::uint64_t Since) const {
  if (Since < FChangesFrom || Since > FChangeCount) {
    return std::nullopt;
  }
  return std::span<const TRect>(FChanges).subspan(static_cast<std::size_t>(Since - FChangesFrom));
}

void TBitmap::RecordChange(const TRect& Rect) {
  if (Rect.Left <= 0 && Rect.Top <= 0 && Rect.Right >= FWidth && Rect.Bottom >= FHeight) {
    RecordWholeChange();
    return;
  }
  if (FChanges.size() == MaxChanges) {
    // Dropping half at once moves the remaining entries only once per 512 records; FChangesFrom
    // advances equally to keep the numbering right.
    FChanges.erase(FChanges.begin(), FChanges.begin() + MaxChanges / 2);
    FChangesFrom += MaxChanges / 2;
  }
  FChanges.push_back(Rect);
  ++FChangeCount;
}

void TBitmap::RecordWholeChange() {
  ++FChangeCount;
  // Every older count now falls before the record and gets nothing from ChangesSince, while the
  // current count gets an empty list.
  FChangesFrom = FChangeCount;
  FChanges.clear();
}

void TBitmap::SetSize(int Width, int Height) {
  if (Width < 0 || Height < 0) {
    throw ERangeError();
  }
  // Old pixels are not kept: the picture becomes black. A side of 0 is allowed and leaves no
  // pixels.
  FPixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), clBlack);
  FWidth = Width;
  FHeight = Height;
  RecordWholeChange();
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  // A built-in file takes precedence, and the disk is then not read.
  const TBuiltInFile* BuiltIn = FindBuiltInFile(FileName);
  const std::vector<std::uint8_t> Read =
      BuiltIn != nullptr ? std::vector<std::uint8_t>() : ReadWholeFile(FileName);
  std::optional<TDecodedPicture> Picture =
      DecodeBmp(BuiltIn != nullptr ? BuiltIn->Bytes : std::span<const std::uint8_t>(Read));
  // Checked before any member changes, so a picture that is refused leaves the bitmap as it was.
  if (!Picture || Picture->Width <= 0 || Picture->Height <= 0) {
    throw EInvalidGraphic(FileName);
  }
  FPixels = std::move(Picture->Pixels);
  FWidth = Picture->Width;
  FHeight = Picture->Height;
  RecordWholeChange();
}
