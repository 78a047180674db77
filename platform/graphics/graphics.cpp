#include "graphics/graphics.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "graphics/bmp_file.h"
#include "pictures/built_in_files.h"
#include "pictures/file_names.h"
#include "runtime/integer.h"

namespace {

// The first bytes of a file, enough for every header field the loader judges.
constexpr std::size_t HeaderBytes = 64;

// Called with the name of every picture file opened; empty: nothing is called.
TFileOpenHook& FileOpenHook() {
  static TFileOpenHook Hook;
  return Hook;
}

// The whole content of FileName, read only once its size and header are judged plausible;
// throws EFOpenError when it is not a readable file and EInvalidGraphic when its size or
// header already show that it is not a picture the loader takes.
std::vector<std::uint8_t> ReadPictureFile(const std::string& FileName) {
  std::error_code Error;
  if (!std::filesystem::is_regular_file(FileName, Error)) {
    throw EFOpenError(FileName);
  }
  if (FileOpenHook()) {
    FileOpenHook()(FileName);
  }
  std::ifstream In(FileName, std::ios::binary | std::ios::ate);
  const std::streamoff Size = In ? static_cast<std::streamoff>(In.tellg()) : -1;
  if (Size < 0) {
    throw EFOpenError(FileName);
  }
  if (static_cast<std::uint64_t>(Size) > MaxBmpFileSize) {
    throw EInvalidGraphic(FileName);
  }
  std::vector<std::uint8_t> Bytes(std::min(static_cast<std::size_t>(Size), HeaderBytes));
  In.seekg(0);
  if (!In.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()))) {
    throw EFOpenError(FileName);
  }
  if (!BmpHeaderFits(Bytes, static_cast<std::uint64_t>(Size))) {
    throw EInvalidGraphic(FileName);
  }
  Bytes.resize(static_cast<std::size_t>(Size));
  const auto Rest =
      static_cast<std::streamsize>(Bytes.size() - std::min(Bytes.size(), HeaderBytes));
  if (Rest > 0 && !In.read(reinterpret_cast<char*>(Bytes.data() + HeaderBytes), Rest)) {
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

// What a file is as far as it can be told without opening it: one rewritten, replaced or
// cut shows another size or time.
struct TFileState {
  std::uintmax_t Size = 0;
  std::filesystem::file_time_type Written;
  bool operator==(const TFileState&) const = default;
};

std::optional<TFileState> StateOf(const std::string& FileName) {
  std::error_code Error;
  TFileState State;
  State.Size = std::filesystem::file_size(FileName, Error);
  if (Error) {
    return std::nullopt;
  }
  State.Written = std::filesystem::last_write_time(FileName, Error);
  if (Error) {
    return std::nullopt;
  }
  return State;
}

// The pictures decoded so far whose pixels some bitmap still holds, by the file's full name:
// a file loaded again (the ten keys load the same four frames) shares them, unopened, while
// the file shows the same size and time (a built-in file: always).
struct TLoadedPicture {
  const TBuiltInFile* BuiltIn = nullptr;
  std::optional<TFileState> State;
  int Width = 0;
  int Height = 0;
  std::weak_ptr<std::vector<TColor>> Pixels;
};

std::map<std::string, TLoadedPicture>& LoadedPictures() {
  static std::map<std::string, TLoadedPicture> Loaded;
  return Loaded;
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
  return (*FOwner->FPixels)[static_cast<std::size_t>(Y) * static_cast<std::size_t>(FOwner->FWidth) +
                            static_cast<std::size_t>(X)];
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FOwner->FWidth || Y >= FOwner->FHeight) {
    throw ERangeError();
  }
  FOwner->WritablePixels()[static_cast<std::size_t>(Y) * static_cast<std::size_t>(FOwner->FWidth) +
                           static_cast<std::size_t>(X)] = Color;
  FOwner->RecordChange({X, Y, X + 1, Y + 1});
}

void TCanvas::FillRect(const TRect& Rect) {
  const int Left = std::max(Rect.Left, 0);
  const int Top = std::max(Rect.Top, 0);
  const int Right = std::min(Rect.Right, FOwner->FWidth);
  const int Bottom = std::min(Rect.Bottom, FOwner->FHeight);
  if (Left >= Right || Top >= Bottom) {
    return;
  }
  std::vector<TColor>& Pixels = FOwner->WritablePixels();
  for (int Y = Top; Y < Bottom; ++Y) {
    auto Row = Pixels.begin() + static_cast<std::ptrdiff_t>(Y) * FOwner->FWidth;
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
    // The target first: its pixels may be copied out of shared storage, the source's with them
    // when it is this bitmap.
    TColor* Target = FOwner->WritablePixels().data();
    for (int Row = Clip.Top; Row < Clip.Bottom; ++Row) {
      const TColor* From = Source.FPixels->data() +
                           (static_cast<std::int64_t>(Row) - Y) * Source.FWidth + (Left - X);
      TColor* To = Target + static_cast<std::ptrdiff_t>(Row) * FOwner->FWidth + Clip.Left;
      // Every pixel is written (with its own colour where hidden): a loop without branches,
      // which the compiler turns into vector instructions.
      for (std::ptrdiff_t I = 0; I < Count; ++I) {
        To[I] = From[I] == Hidden ? To[I] : From[I];
      }
    }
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
    FWholeDraw = TWholeDraw{Source.FIdentity, Source.FChangeCount, X, Y, FOwner->FChangeCount};
  }
}

bool TCanvas::RedrawChanges(int X, int Y, const TBitmap& Source, const TRect& Clip) {
  if (!FWholeDraw || FWholeDraw->X != X || FWholeDraw->Y != Y ||
      FWholeDraw->SourceChangeCount != Source.FChangeCount ||
      FWholeDraw->Source.lock() != Source.FIdentity) {
    return false;
  }
  const auto Changes = FOwner->ChangesSince(FWholeDraw->ChangeCount);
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
  if (Redrawn >= Area(Clip)) {
    return false;
  }
  for (const TRect& Part : FRedrawn) {
    Copy(X, Y, Source, Part);
    FOwner->RecordChange(Part);
  }
  FWholeDraw->ChangeCount = FOwner->FChangeCount;
  return true;
}

void TCanvas::Copy(int X, int Y, const TBitmap& Source, const TRect& Clip) {
  const std::ptrdiff_t Count = Clip.Right - Clip.Left;
  TColor* Target = FOwner->WritablePixels().data();  // first, as in Draw
  for (int Row = Clip.Top; Row < Clip.Bottom; ++Row) {
    const TColor* From = Source.FPixels->data() +
                         (static_cast<std::int64_t>(Row) - Y) * Source.FWidth +
                         (static_cast<std::int64_t>(Clip.Left) - X);
    TColor* To = Target + static_cast<std::ptrdiff_t>(Row) * FOwner->FWidth + Clip.Left;
    std::copy_n(From, Count, To);
  }
}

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
  FPixels = std::make_shared<std::vector<TColor>>(
      static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), clBlack);
  FPixelsShared = false;
  FWidth = Width;
  FHeight = Height;
  RecordWholeChange();
}

std::vector<TColor>& TBitmap::WritablePixels() {
  if (FPixelsShared) {
    FPixels = std::make_shared<std::vector<TColor>>(*FPixels);
    FPixelsShared = false;
  }
  return *FPixels;
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  std::string Name = FileName;
  try {
    const TBuiltInFile* BuiltIn = FindBuiltInFile(FileName);
    Name = BuiltIn != nullptr ? FileName : FileToRead(FileName);
    std::map<std::string, TLoadedPicture>& Loaded = LoadedPictures();
    std::erase_if(Loaded, [](const auto& Entry) { return Entry.second.Pixels.expired(); });
    std::error_code Error;
    const std::filesystem::path Full = std::filesystem::absolute(Name, Error);
    const std::string Key = BuiltIn != nullptr ? "built-in:" + Name : Error ? Name : Full.string();
    const std::optional<TFileState> State = BuiltIn != nullptr ? std::nullopt : StateOf(Name);
    TLoadedPicture& Entry = Loaded[Key];
    std::shared_ptr<std::vector<TColor>> Pixels = Entry.Pixels.lock();
    const bool Same = BuiltIn != nullptr ? Entry.BuiltIn == BuiltIn : State && Entry.State == State;
    if (!Pixels || !Same) {
      const std::vector<std::uint8_t> Read =
          BuiltIn != nullptr ? std::vector<std::uint8_t>() : ReadPictureFile(Name);
      const std::span<const std::uint8_t> Bytes =
          BuiltIn != nullptr ? BuiltIn->Bytes : std::span<const std::uint8_t>(Read);
      std::optional<TDecodedPicture> Picture = DecodeBmp(Bytes);
      if (!Picture || Picture->Width <= 0 || Picture->Height <= 0) {
        Loaded.erase(Key);
        throw EInvalidGraphic(Name);
      }
      Pixels = std::make_shared<std::vector<TColor>>(std::move(Picture->Pixels));
      Entry = {BuiltIn, State, Picture->Width, Picture->Height, Pixels};
    }
    FPixels = std::move(Pixels);
    FPixelsShared = true;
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
