#include "graphics/picture_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "files/built_in_files.h"
#include "files/file_names.h"
#include "files/file_system.h"
#include "files/resident_pages.h"
#include "graphics/bmp_file.h"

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
// more of it resident for six pictures).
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

}  // namespace

TPictureFile LoadPictureFile(const std::string& FileName, TPixelLayout Layout) {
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
    if (!Pixels || !Same || Entry.Layout != Layout) {
      const std::vector<std::uint8_t> Read =
          BuiltIn != nullptr ? std::vector<std::uint8_t>() : ReadPictureFile(Name);
      const std::span<const std::uint8_t> Bytes =
          BuiltIn != nullptr ? BuiltIn->Bytes : std::span<const std::uint8_t>(Read);
      std::optional<TDecodedPicture> Picture = DecodeBmp(Bytes, Layout);
      if (!Picture || Picture->Width <= 0 || Picture->Height <= 0) {
        std::erase_if(Loaded, [&](const auto& Held) { return Held.first == Key; });
        throw EInvalidGraphic(Name);
      }
      Pixels = std::make_shared<std::vector<TPixel>>(std::move(Picture->Pixels));
      Entry = {BuiltIn, State, Picture->Width, Picture->Height, Layout, Pixels};
      if (BuiltIn != nullptr) {
        // Decoded: the carried bytes need not stay resident.
        LetPagesGo(BuiltIn->Storage.empty() ? BuiltIn->Bytes : BuiltIn->Storage);
      }
    }
    return {std::move(Pixels), Entry.Width, Entry.Height};
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(Name);
  }
}

TFileOpenHook SetFileOpenHook(TFileOpenHook Hook) {
  return std::exchange(FileOpenHook(), std::move(Hook));
}
