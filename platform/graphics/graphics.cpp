#include "graphics/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "graphics/bmp_file.h"
#include "pictures/built_in_files.h"
#include "pictures/file_names.h"
#include "pictures/file_system.h"
#include "pictures/resident_pages.h"
#include "runtime/integer.h"

namespace {

// The first bytes of a file, enough for every header field the loader judges.
constexpr std::size_t HeaderBytes = 64;

// Called with the name of every picture file opened; empty: nothing is called.
TFileOpenHook& FileOpenHook() {
  static TFileOpenHook Hook;
  return Hook;
}

struct TFileCloser {
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the handle's one owner is this deleter
  void operator()(std::FILE* File) const { std::fclose(File); }
};

// Reads Count bytes into Into; false when the file holds fewer or cannot be read.
bool ReadBytes(std::FILE* File, std::uint8_t* Into, std::size_t Count) {
  return std::fread(Into, 1, Count, File) == Count;
}

// The whole content of FileName, read only once its size and header are judged plausible;
// throws EFOpenError when it is not a readable file and EInvalidGraphic when its size or
// header already show that it is not a picture the loader takes. Read with C's streams: a
// C++ file stream would start the C++ library's locales and keep them resident.
std::vector<std::uint8_t> ReadPictureFile(const std::string& FileName) {
  const std::optional<TFileFacts> Facts = FactsOf(FileName);
  if (!Facts || !Facts->Regular) {
    throw EFOpenError(FileName);
  }
  if (FileOpenHook()) {
    FileOpenHook()(FileName);
  }
  const std::unique_ptr<std::FILE, TFileCloser> File(std::fopen(FileName.c_str(), "rb"));
  if (!File) {
    throw EFOpenError(FileName);
  }
  const std::uint64_t Size = Facts->Size;
  if (Size > MaxBmpFileSize) {
    throw EInvalidGraphic(FileName);
  }
  std::vector<std::uint8_t> Bytes(std::min(static_cast<std::size_t>(Size), HeaderBytes));
  if (!ReadBytes(File.get(), Bytes.data(), Bytes.size())) {
    throw EFOpenError(FileName);
  }
  if (!BmpHeaderFits(Bytes, Size)) {
    throw EInvalidGraphic(FileName);
  }
  Bytes.resize(static_cast<std::size_t>(Size));
  const std::size_t Rest = Bytes.size() - std::min(Bytes.size(), HeaderBytes);
  if (Rest > 0 && !ReadBytes(File.get(), Bytes.data() + HeaderBytes, Rest)) {
    throw EFOpenError(FileName);
  }
  return Bytes;
}

// The file LoadFromFile(FileName) reads: FileName, or the one file whose name differs from it
// only in case. Throws EFOpenError when there is none, EAmbiguousFileName when there are more.
std::string FileToRead(const std::string& FileName) {
  const std::vector<std::string> Found = FilesNamedInAnyCase(FileName);
  if (Found.empty()) {
    throw EFOpenError(FileName);
  }
  if (Found.size() > 1) {
    throw EAmbiguousFileName(FileName, Found);
  }
  return Found.front();
}

// The pictures decoded so far whose pixels some bitmap still holds, by the file's full name:
// a file loaded again (the ten keys load the same four frames) shares them, unopened, while
// the file shows the same size and time (a built-in file: always).
struct TLoadedPicture {
  const TBuiltInFile* BuiltIn = nullptr;
  std::optional<TFileFacts> State;
  int Width = 0;
  int Height = 0;
  TPixelLayout Layout = TPixelLayout::Xbgr;
  std::weak_ptr<std::vector<TPixel>> Pixels;
};

// A few entries, looked through in turn (a vector: a tree's code in the C++ library would be
// 64 kB more of it resident for six pictures).
using TLoadedPictures = std::vector<std::pair<std::string, TLoadedPicture>>;

TLoadedPictures& LoadedPictures() {
  static TLoadedPictures Loaded;
  return Loaded;
}

// The entry of Key, made empty when there is none.
TLoadedPicture& EntryOf(TLoadedPictures& Loaded, const std::string& Key) {
  const auto Found = std::find_if(Loaded.begin(), Loaded.end(),
                                  [&](const auto& Entry) { return Entry.first == Key; });
  if (Found != Loaded.end()) {
    return Found->second;
  }
  return Loaded.emplace_back(Key, TLoadedPicture{}).second;
}

// Rectangles kept in a bitmap's record of changes; older ones are forgotten (whoever asks
// for them then takes the whole picture as changed). A tick of the game records a few dozen.
constexpr std::size_t MaxChanges = 1024;

// Pixels of one layout as pixels of another: the same, or red and blue changed places.
TPixel Converted(TPixel Pixel, bool Swap) {
  return Swap ? PixelOfColor(Pixel, TPixelLayout::Xrgb) : Pixel;
}

// Whether A and B, neither of them empty, have a pixel in common: four comparisons.
bool MeetNotEmpty(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Whether A and B have a pixel in common (never when one is empty).
bool Meet(const TRect& A, const TRect& B) {
  return MeetNotEmpty(A, B) && A.Left < A.Right && B.Left < B.Right && A.Top < A.Bottom &&
         B.Top < B.Bottom;
}

// Copies the pixels of Rect (not empty) into Target, whose rows are TargetStride pixels apart,
// from Source, whose rows are SourceStride apart and whose top-left pixel lies at (X, Y) of the
// target, Rect inside it. The two do not overlap.
void CopyRect(const TPixel* Source, std::ptrdiff_t SourceStride, std::int64_t X, std::int64_t Y,
              TPixel* Target, std::ptrdiff_t TargetStride, const TRect& Rect) {
  const auto Bytes = static_cast<std::size_t>(Rect.Right - Rect.Left) * sizeof(TPixel);
  auto From = static_cast<std::ptrdiff_t>(((Rect.Top - Y) * SourceStride) + (Rect.Left - X));
  std::ptrdiff_t To = (static_cast<std::ptrdiff_t>(Rect.Top) * TargetStride) + Rect.Left;
  for (int Row = Rect.Top; Row < Rect.Bottom; ++Row, From += SourceStride, To += TargetStride) {
    std::memcpy(Target + To, Source + From, Bytes);
  }
}

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

// Whether two weak pointers name the same object (also when it is gone: the control block
// they share outlives it, so no other object can be taken for it).
bool SameOwner(const std::weak_ptr<const char>& A, const std::weak_ptr<const char>& B) {
  return !A.owner_before(B) && !B.owner_before(A);
}

// Writes kept per canvas between two draws of its background; more make the next one whole.
// A tick of the game writes a dozen.
constexpr std::size_t MaxWritten = 1024;

}  // namespace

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
  NoteWrite(WrittenAt(Rect));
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
  NoteWrite(WrittenAt(Filled));
}

TCanvas::TWritten TCanvas::WrittenAt(const TRect& Rect) {
  TWritten Write;
  Write.Rect = Rect;
  return Write;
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
    if (RedrawBackground(X, Y, Source, Clip)) {
      return;
    }
    // Drawn whole: what is owed inside it is covered, the rest copied back first.
    for (const TWritten& Owed : FOwed) {
      if (!Inside(Owed.Restore, Clip)) {
        CopyBackPixels(Owed.Restore);
      }
    }
    FOwed.clear();
    Copy(X, Y, Source, Clip);
    FOwner->RecordChange(Clip);
    FWritten.clear();
    FWrittenKnown = true;
    FBackground = TBackground{
        Source.FIdentity, Source.FPixels, Source.FWidth, Source.FChangeCount, X, Y, Clip};
    // Kept for copying back later: never written in place from now on.
    Source.FPixelsShared = true;
    return;
  }
  TWritten Write = WriteOf(X, Y, Source, Clip);
  if (OntoItself || !SameLayout) {
    Write.Source.reset();
  } else if (AlreadyThere(Write)) {
    return;
  }
  BeforeWrite(Clip);
  // The target first: its pixels may be copied out of shared storage, the source's with them
  // when it is this bitmap.
  TPixel* Target = FOwner->WritablePixels();
  const TPixel* Pixels = Source.ReadPixels();
  const std::ptrdiff_t Width = FOwner->LayoutStride();
  const std::ptrdiff_t SourceWidth = Source.LayoutStride();
  // Clip's corner in the source: inside it, since Clip lies inside Source placed at (X, Y).
  const auto FromLeft = static_cast<std::ptrdiff_t>(Left - X);
  const auto FromTop = static_cast<std::ptrdiff_t>(Top - Y);
  const std::ptrdiff_t Count = Clip.Right - Clip.Left;
  const std::ptrdiff_t Rows = Clip.Bottom - Clip.Top;
  // Offsets of the row's first pixel in the target and in the source, stepped row by row.
  std::ptrdiff_t To = (static_cast<std::ptrdiff_t>(Clip.Top) * Width) + Clip.Left;
  std::ptrdiff_t From = (FromTop * SourceWidth) + FromLeft;
  const bool Swap = !SameLayout;
  if (Runs != nullptr && !Swap && !OntoItself) {
    TBitmap::DrawRuns(*Runs, Pixels, Target + To, Width,
                      {static_cast<int>(FromLeft), static_cast<int>(FromTop),
                       static_cast<int>(FromLeft + Count), static_cast<int>(FromTop + Rows)});
  } else if (Source.Transparent) {
    const TPixel Hidden = PixelOfColor(Source.TransparentColor, Source.FLayout);
    for (std::ptrdiff_t Row = 0; Row < Rows; ++Row, From += SourceWidth, To += Width) {
      for (std::ptrdiff_t I = 0; I < Count; ++I) {
        const TPixel Pixel = Pixels[From + I];
        if (Pixel != Hidden) {
          Target[To + I] = Converted(Pixel, Swap);
        }
      }
    }
  } else if (Swap) {
    for (std::ptrdiff_t Row = 0; Row < Rows; ++Row, From += SourceWidth, To += Width) {
      for (std::ptrdiff_t I = 0; I < Count; ++I) {
        Target[To + I] = Converted(Pixels[From + I], true);
      }
    }
  } else {
    // Row by row from the top, also when the source is this bitmap.
    for (std::ptrdiff_t Row = 0; Row < Rows; ++Row, From += SourceWidth, To += Width) {
      std::copy_n(Pixels + From, Count, Target + To);
    }
  }
  FOwner->RecordChange(Clip);
  NoteWrite(std::move(Write));
}

void TBitmap::DrawRuns(TShown& Shown, const TPixel* Pixels, TPixel* To, std::ptrdiff_t Stride,
                       const TRect& Part) {
  if (Part.Left == Shown.Box.Left && Part.Top == Shown.Box.Top && Part.Right == Shown.Box.Right &&
      Part.Bottom == Shown.Box.Bottom) {
    // All of it lands: every run whole, straight from the flat list.
    if (Shown.TargetStride != Stride) {
      for (std::size_t Row = 0; Row + 1 < Shown.RowStarts.size(); ++Row) {
        for (std::size_t R = Shown.RowStarts[Row]; R < Shown.RowStarts[Row + 1]; ++R) {
          TShownRun& Run = Shown.Runs[R];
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
      const int RunLeft = std::max(Run.Left, Part.Left);
      const int RunRight = std::min(Run.Right, Part.Right);
      if (RunLeft < RunRight) {
        std::memcpy(To + RowStart + (RunLeft - Part.Left), Pixels + Run.From + (RunLeft - Run.Left),
                    static_cast<std::size_t>(RunRight - RunLeft) * sizeof(TPixel));
      }
    }
  }
}

TCanvas::TWritten TCanvas::WriteOf(int X, int Y, const TBitmap& Source, const TRect& Clip) const {
  TWritten Write = WrittenAt(Clip);
  Write.Source = Source.FIdentity;
  Write.SourceChangeCount = Source.FChangeCount;
  Write.X = X;
  Write.Y = Y;
  Write.Transparent = Source.Transparent;
  Write.Hidden = Source.Transparent ? PixelOfColor(Source.TransparentColor, Source.FLayout) : 0;
  return Write;
}

// The same picture drawn again at the same place, where it was drawn over the background the
// last time and nothing else has been written since, while the background owes that place a
// copy back: copying back and drawing again would leave every pixel as it is.
bool TCanvas::AlreadyThere(const TWritten& Write) const {
  if (!FWrittenKnown) {
    return false;
  }
  const auto Same = [&Write](const TWritten& Owed) {
    return Owed.Pure && Owed.SourceChangeCount == Write.SourceChangeCount && Owed.X == Write.X &&
           Owed.Y == Write.Y && Owed.Transparent == Write.Transparent &&
           Owed.Hidden == Write.Hidden && Owed.Rect.Left == Write.Rect.Left &&
           Owed.Rect.Top == Write.Rect.Top && Owed.Rect.Right == Write.Rect.Right &&
           Owed.Rect.Bottom == Write.Rect.Bottom && SameOwner(Owed.Source, Write.Source);
  };
  const auto Found = std::find_if(FOwed.begin(), FOwed.end(), Same);
  if (Found == FOwed.end()) {
    return false;
  }
  for (auto Owed = FOwed.begin(); Owed != FOwed.end(); ++Owed) {
    if (Owed != Found && Meet(Owed->Restore, Write.Rect)) {
      return false;
    }
  }
  for (const TWritten& Written : FWritten) {
    if (Meet(Written.Rect, Write.Rect)) {
      return false;
    }
  }
  FWritten.push_back(std::move(*Found));
  RemoveOwed(Found);
  return true;
}

// Takes Owed out of FOwed, putting the last in its place.
void TCanvas::RemoveOwed(std::vector<TWritten>::iterator Owed) const {
  if (Owed != FOwed.end() - 1) {
    *Owed = std::move(FOwed.back());
  }
  FOwed.pop_back();
}

void TCanvas::BeforeWrite(const TRect& Rect) {
  bool Copied = false;
  for (TWritten& Owed : FOwed) {
    // Neither is empty (an owed place is, only once copied back).
    if (MeetNotEmpty(Owed.Restore, Rect)) {
      CopyBack(Owed);
      Copied = true;
    }
  }
  if (Copied) {
    // The order of what is owed does not matter: each is copied back from the same background.
    for (std::size_t I = 0; I < FOwed.size();) {
      if (IsEmpty(FOwed[I].Restore)) {
        RemoveOwed(FOwed.begin() + static_cast<std::ptrdiff_t>(I));
      } else {
        ++I;
      }
    }
  }
}

void TCanvas::NoteWrite(TWritten Write) {
  if (!FWrittenKnown) {
    return;
  }
  if (FWritten.size() == MaxWritten) {
    FWritten.clear();
    FWrittenKnown = false;
    return;
  }
  Write.Restore = FBackground ? Intersection(Write.Rect, FBackground->Clip) : TRect{};
  // Pure when written over nothing but the background.
  Write.Pure = !SameOwner(Write.Source, std::weak_ptr<const char>());
  for (TWritten& Written : FWritten) {
    if (Meet(Written.Rect, Write.Rect)) {
      Written.Pure = false;
      Write.Pure = false;
    }
  }
  FWritten.push_back(std::move(Write));
}

// Copies back what Owed is owed and empties its place (the caller takes it out of FOwed): the
// others that meet that place are no longer pure.
void TCanvas::CopyBack(TWritten& Owed) const {
  const TRect Restore = Owed.Restore;
  Owed.Restore = TRect{};
  for (TWritten& Other : FOwed) {
    if (Meet(Other.Restore, Restore)) {
      Other.Pure = false;
    }
  }
  CopyBackPixels(Restore);
}

// The background's pixels of Restore (inside the background's place, not empty) copied back,
// and recorded, so that the record of changes lists them as they were written.
void TCanvas::CopyBackPixels(const TRect& Restore) const {
  if (IsEmpty(Restore)) {
    return;
  }
  const TBackground& Background = *FBackground;
  TPixel* Target = FOwner->WritablePixels();
  CopyRect(Background.Pixels->data(), Background.SourceWidth, Background.X, Background.Y, Target,
           FOwner->LayoutStride(), Restore);
  FOwner->RecordChange(Restore);
}

// The background drawn again where it was, unchanged since: everything written since is owed
// a copy back, made when something else is written there or the pixels are read.
bool TCanvas::RedrawBackground(int X, int Y, const TBitmap& Source, const TRect& Clip) {
  if (!FBackground || !FWrittenKnown || FBackground->X != X || FBackground->Y != Y ||
      FBackground->SourceChangeCount != Source.FChangeCount ||
      !SameOwner(FBackground->Source, Source.FIdentity) || FBackground->Source.expired()) {
    return false;
  }
  std::int64_t Owed = 0;
  for (const TWritten& Write : FOwed) {
    Owed += Area(Write.Restore);
  }
  for (const TWritten& Write : FWritten) {
    if (!IsEmpty(Write.Restore)) {
      Owed += Area(Write.Restore);
    }
  }
  if (Owed >= Area(Clip)) {
    return false;
  }
  for (TWritten& Write : FWritten) {
    if (!IsEmpty(Write.Restore)) {
      FOwed.push_back(std::move(Write));
    }
  }
  FWritten.clear();
  return true;
}

void TCanvas::Copy(int X, int Y, const TBitmap& Source, const TRect& Clip) {
  TPixel* Target = FOwner->WritablePixels();  // first, as in Draw
  // Not placed (a background is drawn so only from its own pixels): rows as wide as it.
  CopyRect(Source.FPixels->data(), Source.FWidth, X, Y, Target, FOwner->LayoutStride(), Clip);
}

void TCanvas::Settle() const {
  // All of it: which of them are pure no longer matters.
  for (const TWritten& Owed : FOwed) {
    CopyBackPixels(Owed.Restore);
  }
  FOwed.clear();
}

void TCanvas::Forget() {
  FBackground.reset();
  FWritten.clear();
  FWrittenKnown = true;
  FOwed.clear();
}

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
  return {FPlaced, static_cast<std::size_t>(((FHeight - 1) * FStride) + FWidth)};
}

std::uint64_t TBitmap::ChangeCount() const {
  Settle();
  return FChangeCount;
}

void TBitmap::Settle() const { Canvas.Settle(); }

TBitmap::TShown& TBitmap::Shown(TPixel Hidden) const {
  if (FShownKnown && FShownCount == FChangeCount && FShownHidden == Hidden) {
    return FShown;
  }
  TRect Box{FWidth, FHeight, 0, 0};
  FShown.RowStarts.assign(1, 0);
  FShown.Runs.clear();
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

std::optional<std::span<const TRect>> TBitmap::ChangesSince(std::uint64_t Since) const {
  Settle();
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
    FChanges.erase(FChanges.begin(), FChanges.begin() + MaxChanges / 2);
    FChangesFrom += MaxChanges / 2;
  }
  FChanges.push_back(Rect);
  ++FChangeCount;
}

void TBitmap::RecordWholeChange() {
  ++FChangeCount;
  FChangesFrom = FChangeCount;
  FChanges.clear();
}

void TBitmap::SetSize(int Width, int Height) {
  if (Width < 0 || Height < 0) {
    throw ERangeError();
  }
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

TPixel* TBitmap::WritablePixels() {
  if (FPlaced != nullptr) {
    return FPlaced;
  }
  if (FPixelsShared) {
    FPixels = std::make_shared<std::vector<TPixel>>(*FPixels);
    FPixelsShared = false;
  }
  return FPixels->data();
}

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

void TBitmap::ForgetPlace() {
  FPlaced = nullptr;
  FShownKnown = false;
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  std::string Name = FileName;
  try {
    const TBuiltInFile* BuiltIn = FindBuiltInFile(FileName);
    Name = BuiltIn != nullptr ? FileName : FileToRead(FileName);
    TLoadedPictures& Loaded = LoadedPictures();
    std::erase_if(Loaded, [](const auto& Entry) { return Entry.second.Pixels.expired(); });
    const std::string Key = BuiltIn != nullptr ? "built-in:" + Name : FullName(Name).value_or(Name);
    const std::optional<TFileFacts> State = BuiltIn != nullptr ? std::nullopt : FactsOf(Name);
    TLoadedPicture& Entry = EntryOf(Loaded, Key);
    std::shared_ptr<std::vector<TPixel>> Pixels = Entry.Pixels.lock();
    const bool Same = BuiltIn != nullptr ? Entry.BuiltIn == BuiltIn : State && Entry.State == State;
    if (!Pixels || !Same || Entry.Layout != FLayout) {
      const std::vector<std::uint8_t> Read =
          BuiltIn != nullptr ? std::vector<std::uint8_t>() : ReadPictureFile(Name);
      const std::span<const std::uint8_t> Bytes =
          BuiltIn != nullptr ? BuiltIn->Bytes : std::span<const std::uint8_t>(Read);
      std::optional<TDecodedPicture> Picture = DecodeBmp(Bytes, FLayout);
      if (!Picture || Picture->Width <= 0 || Picture->Height <= 0) {
        std::erase_if(Loaded, [&](const auto& Held) { return Held.first == Key; });
        throw EInvalidGraphic(Name);
      }
      Pixels = std::make_shared<std::vector<TPixel>>(std::move(Picture->Pixels));
      Entry = {BuiltIn, State, Picture->Width, Picture->Height, FLayout, Pixels};
      if (BuiltIn != nullptr) {
        // Decoded: the carried bytes need not stay resident.
        LetPagesGo(BuiltIn->Storage.empty() ? BuiltIn->Bytes : BuiltIn->Storage);
      }
    }
    Canvas.Forget();
    FPixels = std::move(Pixels);
    FPixelsShared = true;
    ForgetPlace();
    FWidth = Entry.Width;
    FHeight = Entry.Height;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(Name);
  }
  RecordWholeChange();
}

TFileOpenHook SetFileOpenHook(TFileOpenHook Hook) {
  return std::exchange(FileOpenHook(), std::move(Hook));
}
