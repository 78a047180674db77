// libFuzzer target: any bytes as a picture file, loaded the way the game loads its pictures
// (TBitmap::LoadFromFile, which reads the file and decodes it with DecodeBmp) and, when they
// load, drawn the way the game draws its sprites.
//
// Whatever the bytes, loading either gives a picture whose size and pixels agree, or throws
// EInvalidGraphic. Anything else (a crash, a sanitizer report, another exception, an
// allocation over libFuzzer's -malloc_limit_mb) is a finding.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "graphics/graphics.h"

namespace {

// The one file every input is written to, in a directory of this process's own that goes
// when the process ends normally.
class ScratchFile {
 public:
  ScratchFile() {
    std::string Template = (std::filesystem::temp_directory_path() / "fimbo-fuzz-XXXXXX").string();
    if (mkdtemp(Template.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + Template);
    }
    FDirectory = Template;
    FPath = (FDirectory / "picture.bmp").string();
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    std::error_code Ignored;
    std::filesystem::remove_all(FDirectory, Ignored);
  }

  [[nodiscard]] const std::string& Write(const std::uint8_t* Data, std::size_t Size) const {
    std::ofstream Out(FPath, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data),  // NOLINT(*-reinterpret-cast)
              static_cast<std::streamsize>(Size));
    if (!Out) {
      std::abort();  // the harness itself failed, not the loader
    }
    return FPath;
  }

 private:
  std::filesystem::path FDirectory;
  std::string FPath;
};

// A picture that loaded must be whole; a broken one stops the run here.
void CheckLoaded(const TBitmap& Picture) {
  if (Picture.Width() <= 0 || Picture.Height() <= 0 ||
      Picture.Scanlines().size() !=
          static_cast<std::size_t>(Picture.Width()) * static_cast<std::size_t>(Picture.Height())) {
    std::abort();
  }
}

// Draws Picture as a sprite (transparent in the colour of its top-left pixel) at places that
// clip it on every side of a small canvas, then opaque.
void DrawEverywhere(TBitmap& Picture) {
  TBitmap Canvas(16, 16);
  Picture.TransparentColor = Picture.Canvas.Pixels(0, 0);
  Picture.Transparent = true;
  const int Across = Picture.Width();
  const int Down = Picture.Height();
  for (const int X : {-Across + 1, 0, 8, 15}) {
    for (const int Y : {-Down + 1, 0, 8, 15}) {
      Canvas.Canvas.Draw(X, Y, Picture);
    }
  }
  Picture.Transparent = false;
  Canvas.Canvas.Draw(-1, -1, Picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const ScratchFile File;
  TBitmap Picture;
  try {
    Picture.LoadFromFile(File.Write(Data, Size));
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  CheckLoaded(Picture);
  DrawEverywhere(Picture);
  return 0;
}
