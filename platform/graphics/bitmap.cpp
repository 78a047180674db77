/*
 * Keeps a bitmap's pixels, in its own vector or in rows a caller lends it, together with a
 * numbered record of what changed. Readers settle the canvas first, then read through the current
 * place and stride. Replacing the pixels drops the lent place and records a whole change, while
 * moving them between the two places changes no colour and records nothing. The change count also
 * tells whether the cached runs of visible pixels, which DrawRuns copies, are still good.
 */
#include "graphics/graphics.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "graphics/picture_files.h"
#include "graphics/pixel_copy.h"
#include "runtime/integer.h"

namespace {

// Rectangles kept in a bitmap's record of changes; older ones are forgotten (whoever asks
// for them then takes the whole picture as changed). A tick of the game records a few dozen.
constexpr std::size_t MaxChanges = 1024;

}  // namespace

std::vector<TColor> TBitmap::Scanlines() const {
  Settle();
  std::vector<TColor> Colors(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight));
  const TPixel* Row = ReadPixels();
  for (auto To = Colors.begin(); To != Colors.end(); To += FWidth, Row += LayoutStride()) {
    std::transform(Row, Row + FWidth, To,
                   [this](TPixel Pixel) { return ColorOfPixel(Pixel, FLayout); });
  }
  return Colors;
}

std::span<const TPixel> TBitmap::LayoutPixels() const {
  Settle();
  if (FPlaced == nullptr) {
    return *FPixels;
  }
  // The last row ends at its last pixel, not at the stride: 3 rows of 4 pixels with stride 10 give
  // 2 * 10 + 4 = 24, so nothing past the picture is claimed.
  return {FPlaced, static_cast<std::size_t>(((FHeight - 1) * FStride) + FWidth)};
}

std::uint64_t TBitmap::ChangeCount() const {
  Settle();
  return FChangeCount;
}

void TBitmap::Settle() const { Canvas.Settle(); }

// Finds the runs of pixels that differ from Hidden, row by row, and keeps them until the change
// count or Hidden differs. With H hidden, a row H H 5 5 H 7 gives the runs [2, 4) and [5, 6). The
// runs of row Y are those from RowStarts[Y] up to RowStarts[Y + 1], so RowStarts has one entry
// more than there are rows.
TBitmap::TShown& TBitmap::Shown(TPixel Hidden) const {
  if (FShownKnown && FShownCount == FChangeCount && FShownHidden == Hidden) {
    return FShown;
  }
  TRect Box{FWidth, FHeight, 0, 0};
  FShown.RowStarts.assign(1, 0);
  FShown.Runs.clear();
  // No real stride, so DrawRuns works out the target offsets anew for these runs.
  FShown.TargetStride = -1;
  const std::ptrdiff_t Stride = LayoutStride();
  for (int Y = 0; Y < FHeight; ++Y) {
    const TPixel* Row = ReadPixels() + (static_cast<std::ptrdiff_t>(Y) * Stride);
    for (int X = 0; X < FWidth;) {
      if (Row[X] == Hidden) {
        ++X;
        continue;
      }
      const int Left = X;
      while (X < FWidth && Row[X] != Hidden) {
        ++X;
      }
      FShown.Runs.push_back(
          {Left, X, static_cast<std::size_t>((static_cast<std::ptrdiff_t>(Y) * Stride) + Left), 0});
      Box = Union(Box, {Left, Y, X, Y + 1});
    }
    FShown.RowStarts.push_back(FShown.Runs.size());
  }
  FShown.Box = IsEmpty(Box) ? TRect{} : Box;
  FShownCount = FChangeCount;
  FShownHidden = Hidden;
  FShownKnown = true;
  return FShown;
}

// Copies the visible pixels of Part, given in picture coordinates, so that its top left corner
// lands at To. Pixels must have the stride the runs were found with, since Run.From already
// includes it, and the rows of Part must lie in the picture.
void TBitmap::DrawRuns(TShown& Shown, const TPixel* Pixels, TPixel* To, std::ptrdiff_t Stride,
                       const TRect& Part) {
  if (SameRect(Part, Shown.Box)) {
    // All of it lands: every run whole, straight from the flat list.
    if (Shown.TargetStride != Stride) {
      for (std::size_t Row = 0; Row + 1 < Shown.RowStarts.size(); ++Row) {
        for (std::size_t R = Shown.RowStarts[Row]; R < Shown.RowStarts[Row + 1]; ++R) {
          TShownRun& Run = Shown.Runs[R];
          // Part equals the box here, so the offset depends on Stride alone and can be kept for
          // the next draw. Row 5 with Part.Top 2, Stride 100, Run.Left 7 and Part.Left 3 gives 3 *
          // 100 + 4 = 304.
          Run.To =
              ((static_cast<std::ptrdiff_t>(Row) - Part.Top) * Stride) + (Run.Left - Part.Left);
        }
      }
      Shown.TargetStride = Stride;
    }
    for (const TShownRun& Run : Shown.Runs) {
      std::memcpy(To + Run.To, Pixels + Run.From,
                  static_cast<std::size_t>(Run.Right - Run.Left) * sizeof(TPixel));
    }
    return;
  }
  std::ptrdiff_t RowStart = 0;  // of the row in the target, from To
  for (int Row = Part.Top; Row < Part.Bottom; ++Row, RowStart += Stride) {
    const auto SourceRow = static_cast<std::size_t>(Row);
    for (std::size_t R = Shown.RowStarts[SourceRow]; R < Shown.RowStarts[SourceRow + 1]; ++R) {
      const TShownRun& Run = Shown.Runs[R];
      // A run [1, 8) cut to a Part starting at column 3 is read from its third pixel and lands at
      // column 0.
      const int RunLeft = std::max(Run.Left, Part.Left);
      const int RunRight = std::min(Run.Right, Part.Right);
      if (RunLeft < RunRight) {
        std::memcpy(To + RowStart + (RunLeft - Part.Left), Pixels + Run.From + (RunLeft - Run.Left),
                    static_cast<std::size_t>(RunRight - RunLeft) * sizeof(TPixel));
      }
    }
  }
}

// The rectangles recorded after count Since, or nullopt when the record no longer reaches back
// that far. With FChangesFrom 512 and a count of 1500, Since 1490 skips 978 of the 988 kept and
// returns the last 10. The span points into FChanges, so use it before another change is recorded.
std::optional<std::span<const TRect>> TBitmap::ChangesSince(std::uint64_t Since) const {
  Settle();
  if (Since < FChangesFrom || Since > FChangeCount) {
    return std::nullopt;
  }
  return std::span<const TRect>(FChanges).subspan(static_cast<std::size_t>(Since - FChangesFrom));
}

// Keeps FChangesFrom + FChanges.size() equal to FChangeCount, which ChangesSince relies on.
void TBitmap::RecordChange(const TRect& Rect) {
  if (Rect.Left <= 0 && Rect.Top <= 0 && Rect.Right >= FWidth && Rect.Bottom >= FHeight) {
    RecordWholeChange();
    return;
  }
  if (FChanges.size() == MaxChanges) {
    // Dropping half at once moves the rest down only once in 512 records.
    FChanges.erase(FChanges.begin(), FChanges.begin() + MaxChanges / 2);
    FChangesFrom += MaxChanges / 2;
  }
  FChanges.push_back(Rect);
  ++FChangeCount;
}

void TBitmap::RecordWholeChange() {
  ++FChangeCount;
  // Each earlier count is now below FChangesFrom, so ChangesSince answers nullopt for it.
  FChangesFrom = FChangeCount;
  FChanges.clear();
}

void TBitmap::SetSize(int Width, int Height) {
  if (Width < 0 || Height < 0) {
    throw ERangeError();
  }
  // A new vector, not a resize: another holder of the old one keeps its pixels.
  FPixels = std::make_shared<std::vector<TPixel>>(
      static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height),
      PixelOfColor(clBlack, FLayout));
  FPixelsShared = false;
  ForgetPlace();
  FWidth = Width;
  FHeight = Height;
  Canvas.Forget();
  RecordWholeChange();
}

void TBitmap::SetPixelLayout(TPixelLayout Layout) {
  if (Layout == FLayout) {
    return;
  }
  // Must come before FLayout changes, as the old layout is needed to read the colours.
  const std::vector<TColor> Colors = Scanlines();
  Canvas.Forget();
  FLayout = Layout;
  FPixels = std::make_shared<std::vector<TPixel>>(Colors.size());
  FPixelsShared = false;
  ForgetPlace();
  std::transform(Colors.begin(), Colors.end(), FPixels->begin(),
                 [Layout](TColor Color) { return PixelOfColor(Color, Layout); });
  RecordWholeChange();
}

// Moves the pixels into Rows, which stays the caller's and must remain valid until they are taken
// back or replaced. On false they are in the bitmap's own vector.
bool TBitmap::PlacePixelsIn(TPixel* Rows, std::ptrdiff_t Stride) {
  TakePixelsBack();
  if (Rows == nullptr || Stride < FWidth || FWidth == 0 || FHeight == 0) {
    return false;
  }
  std::shared_ptr<std::vector<TPixel>> Ready;
  try {
    // Reserved, not filled: its pages stay untouched, and take no memory, until they are used.
    Ready = std::make_shared<std::vector<TPixel>>();
    Ready->reserve(FPixels->size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  CopyRect(FPixels->data(), FWidth, 0, 0, Rows, Stride, {0, 0, FWidth, FHeight});
  FPixels = std::move(Ready);
  FPixelsShared = false;
  FPlaced = Rows;
  FStride = Stride;
  // The count has not moved, but the cached Run.From offsets were made with the old stride.
  FShownKnown = false;
  return true;
}

void TBitmap::TakePixelsBack() noexcept {
  if (FPlaced == nullptr) {
    return;
  }
  // Into the memory reserved for them: no allocation, so nothing can fail.
  FPixels->resize(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight));
  CopyRect(FPlaced, FStride, 0, 0, FPixels->data(), FWidth, {0, 0, FWidth, FHeight});
  FPlaced = nullptr;
  FShownKnown = false;
}

// For callers that have put new pixels in FPixels: nothing is copied back from the lent rows.
void TBitmap::ForgetPlace() {
  FPlaced = nullptr;
  FShownKnown = false;
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  // Loaded before anything is touched, so a throw leaves the old picture whole.
  TPictureFile Picture = LoadPictureFile(FileName, FLayout);
  Canvas.Forget();
  FPixels = std::move(Picture.Pixels);
  FPixelsShared = true;
  ForgetPlace();
  FWidth = Picture.Width;
  FHeight = Picture.Height;
  RecordWholeChange();
}
