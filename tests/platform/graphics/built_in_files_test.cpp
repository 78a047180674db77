// The picture rule: the working directory's pictures when it holds all of them, the missing
// one named when it holds some, the built-in ones when it holds none.
#include "files/built_in_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "graphics/graphics.h"
#include "support/case_names.h"
#include "support/scratch_directory.h"

namespace {

constexpr std::array<const char*, 3> Names{"a.bmp", "b.bmp", "c.bmp"};

// A 2 x 1 picture of one colour; Shade tells the pictures apart.
std::vector<std::uint8_t> Picture(std::uint8_t Shade) {
  return bmp::Encode24(bmp::Image(2, 1, bmp::Rgb{Shade, 0, 0}));
}

// The built-in files: shades 10, 11, 12. Those on disk: 20, 21, 22.
const std::array<std::vector<std::uint8_t>, 3> BuiltInBytes{Picture(10), Picture(11), Picture(12)};
const std::array<TBuiltInFile, 3> BuiltIn{
    {{Names[0], BuiltInBytes[0]}, {Names[1], BuiltInBytes[1]}, {Names[2], BuiltInBytes[2]}}};

struct TCase {
  const char* Name;
  std::vector<int> OnDisk;  // which of Names the directory holds
  bool BuiltInUsed;
  std::array<const char*, 3> Read;  // per name: "built-in", "disk" or the error's text
};
using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

class PictureRule : public ::testing::TestWithParam<TCase> {
 protected:
  void TearDown() override { UseBuiltInFilesWhenNoneOnDisk({}); }

  test_support::ScratchDirectory Directory{"fimbo-built-in"};
  test_support::WorkingDirectory Inside{Directory.Path()};
};

TEST_P(PictureRule, ReadsFromTheDirectoryOrFromTheBuiltInFiles) {
  const TCase& Case = GetParam();
  for (const int I : Case.OnDisk) {
    bmp::WriteBytes(Names.at(I), Picture(static_cast<std::uint8_t>(20 + I)));
  }
  EXPECT_EQ(UseBuiltInFilesWhenNoneOnDisk(BuiltIn), Case.BuiltInUsed);
  for (std::size_t I = 0; I < Names.size(); ++I) {
    const std::string Expected = Case.Read.at(I);
    std::string Got;
    try {
      TBitmap Bitmap;
      Bitmap.LoadFromFile(Names.at(I));
      const TColor Shade = Bitmap.Canvas.Pixels(0, 0) & 0xFFU;
      Got = Shade == 10 + I ? "built-in" : Shade == 20 + I ? "disk" : "other";
    } catch (const Exception& Error) {
      Got = Error.what();
    }
    EXPECT_EQ(Got, Expected) << Names.at(I);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureRule,
    ::testing::Values(
        TCase{"AllOnDisk", {0, 1, 2}, false, {"disk", "disk", "disk"}},
        TCase{"SomeOnDisk", {0, 2}, false, {"disk", "Unable to open file \"b.bmp\"", "disk"}},
        TCase{"NoneOnDisk", {}, true, {"built-in", "built-in", "built-in"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Anything of one of the names counts as the player's: a directory of that name is named as
// unreadable instead of quietly replaced.
TEST_F(PictureRule, ADirectoryOfAPicturesNameIsThePlayers) {
  std::filesystem::create_directory(Names[1]);
  EXPECT_FALSE(UseBuiltInFilesWhenNoneOnDisk(BuiltIn));
  TBitmap Bitmap;
  EXPECT_THROW(Bitmap.LoadFromFile(Names[1]), EFOpenError);
}

// Names in another case are the player's too, as Windows takes them: those found are read,
// the first one missing is named, and the built-in files stay out.
TEST_F(PictureRule, NamesInAnotherCaseCountAsThePlayers) {
  bmp::WriteBytes("A.BMP", Picture(20));
  bmp::WriteBytes("b.Bmp", Picture(21));
  EXPECT_FALSE(UseBuiltInFilesWhenNoneOnDisk(BuiltIn));
  TBitmap Bitmap;
  Bitmap.LoadFromFile(Names[0]);
  EXPECT_EQ(Bitmap.Canvas.Pixels(0, 0) & 0xFFU, 20U);
  Bitmap.LoadFromFile(Names[1]);
  EXPECT_EQ(Bitmap.Canvas.Pixels(0, 0) & 0xFFU, 21U);
  try {
    Bitmap.LoadFromFile(Names[2]);
    ADD_FAILURE() << "loaded";
  } catch (const EFOpenError& Error) {
    EXPECT_STREQ(Error.what(), "Unable to open file \"c.bmp\"");
  }
}

// Each call decides afresh: built-in files once in use are dropped when the directory has
// pictures of its own at the next call.
TEST_F(PictureRule, EachCallDecidesAfresh) {
  EXPECT_TRUE(UseBuiltInFilesWhenNoneOnDisk(BuiltIn));
  EXPECT_NE(FindBuiltInFile(Names[0]), nullptr);
  bmp::WriteBytes(Names[0], Picture(20));
  EXPECT_FALSE(UseBuiltInFilesWhenNoneOnDisk(BuiltIn));
  EXPECT_EQ(FindBuiltInFile(Names[0]), nullptr);
  EXPECT_EQ(FindBuiltInFile("other.bmp"), nullptr);
}

}  // namespace
