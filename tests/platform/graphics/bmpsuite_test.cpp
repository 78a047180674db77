// The BMP suite (a public set of good, questionable and bad BMP files, kept beside the source
// tree) through the loader the game uses. Skipped when the suite is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "graphics/graphics.h"

namespace {

struct TFolderResult {
  int Loaded = 0;
  int Refused = 0;
};

std::vector<std::filesystem::path> PicturesIn(const std::filesystem::path& Folder) {
  std::vector<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    if (Entry.is_regular_file() && Entry.path().extension() == ".bmp") {
      Files.push_back(Entry.path());
    }
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

// g/ is good: every file must load, or be refused as a format the loader does not read. q/
// (questionable) and b/ (bad) may load or not; a refusal is always the format error, naming
// the file, and a picture that loads is whole and can be drawn.
TEST(BmpSuite, EveryFileLoadsOrIsRefusedWithTheFormatError) {
  const std::filesystem::path Suite = FIMBO_BMPSUITE_DIR;
  if (!std::filesystem::is_directory(Suite)) {
    GTEST_SKIP() << "no BMP suite at " << Suite;
  }
  for (const char* Name : {"g", "q", "b"}) {
    const std::filesystem::path Folder = Suite / Name;
    ASSERT_TRUE(std::filesystem::is_directory(Folder)) << Folder;
    TFolderResult Result;
    std::string RefusedNames;
    for (const std::filesystem::path& File : PicturesIn(Folder)) {
      SCOPED_TRACE(File.string());
      TBitmap Bitmap;
      try {
        Bitmap.LoadFromFile(File.string());
        ASSERT_EQ(Bitmap.Scanlines().size(), static_cast<std::size_t>(Bitmap.Width()) *
                                                 static_cast<std::size_t>(Bitmap.Height()));
        TBitmap Canvas(64, 64);
        Bitmap.TransparentColor = Bitmap.Canvas.Pixels(0, 0);
        Bitmap.Transparent = true;
        Canvas.Canvas.Draw(-3, -3, Bitmap);
        ++Result.Loaded;
      } catch (const Exception& Error) {
        EXPECT_EQ(typeid(Error), typeid(EInvalidGraphic));
        EXPECT_EQ(std::string(Error.what()), "Wrong image format: \"" + File.string() + "\"");
        ++Result.Refused;
        RefusedNames += " " + File.filename().string();
      }
    }
    EXPECT_GT(Result.Loaded + Result.Refused, 0) << "no pictures in " << Folder;
    std::cout << "bmpsuite " << Name << "/: " << Result.Loaded << " loaded, " << Result.Refused
              << " refused:" << RefusedNames << '\n';
  }
}

}  // namespace
