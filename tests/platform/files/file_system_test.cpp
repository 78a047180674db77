/*
 * Checks name handling against std::filesystem as the reference, then file facts and directory
 * listings against real entries. The name test only compares strings, while the others work in a
 * scratch directory that the fixture fills with one folder before each test.
 */
#include "files/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// The names split, joined and made absolute as std::filesystem does, which the loader used.
TEST(FileSystem, NamesAsTheStandardLibraryTakesThem) {
  // "dir/" is the edge case: its directory is "dir", its last part is empty, and joining them must
  // give "dir/" back.
  for (const std::string Name : {"kluc0.bmp", "dir/kluc0.bmp", "/abs/x.bmp", "/x.bmp", "a//x.bmp",
                                 "dir/", "./x.bmp", "../up/x.bmp", "a/b/c.bmp"}) {
    SCOPED_TRACE(Name);
    const fs::path Path(Name);
    const TNameParts Parts = PartsOf(Name);
    EXPECT_EQ(Parts.Directory, Path.parent_path().string());
    EXPECT_EQ(Parts.Last, Path.filename().string());
    EXPECT_EQ(Joined(Parts.Directory, Parts.Last), (Path.parent_path() / Path.filename()).string());
    // fs::absolute keeps dots, so "../up/x.bmp" must not be shortened.
    EXPECT_EQ(FullName(Name), fs::absolute(Path).string());
  }
}

class FileSystemEntries : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Root / "folder"); }

  [[nodiscard]] std::string At(const std::string& Name) const { return (Root / Name).string(); }

  // Must stay declared before Root, whose initializer calls Scratch.Path().
  test_support::ScratchDirectory Scratch{"fimbo-file-system"};
  const fs::path& Root = Scratch.Path();
};

TEST_F(FileSystemEntries, FactsTellFilesApartAndSeeThemChange) {
  // The temporary stream closes at the end of the statement, so the five bytes are written before
  // the facts are read.
  std::ofstream(At("a.bmp")) << "12345";
  const std::optional<TFileFacts> First = FactsOf(At("a.bmp"));
  ASSERT_TRUE(First.has_value());
  EXPECT_TRUE(First->Regular);
  EXPECT_EQ(First->Size, 5U);
  // One byte longer, so the sizes differ (5 and 6) even if both writes get the same time stamp.
  std::ofstream(At("a.bmp")) << "123456";
  const std::optional<TFileFacts> Rewritten = FactsOf(At("a.bmp"));
  ASSERT_TRUE(Rewritten.has_value());
  EXPECT_NE(*Rewritten, *First);
  const std::optional<TFileFacts> Folder = FactsOf(At("folder"));
  ASSERT_TRUE(Folder.has_value());
  EXPECT_FALSE(Folder->Regular);
  EXPECT_FALSE(FactsOf(At("missing.bmp")).has_value());
}

TEST_F(FileSystemEntries, EntriesOfAnyKindAreFoundAndListed) {
  std::ofstream(At("a.bmp")) << "1";
  // The link's target does not exist. A check that follows links, as fs::exists does, would miss
  // this entry.
  fs::create_symlink(At("nowhere"), At("dangling.bmp"));
  EXPECT_TRUE(EntryExists(At("a.bmp")));
  EXPECT_TRUE(EntryExists(At("folder")));
  EXPECT_TRUE(EntryExists(At("dangling.bmp")));
  EXPECT_FALSE(EntryExists(At("missing.bmp")));
  std::optional<std::vector<std::string>> Names = EntriesOf(Root.string());
  ASSERT_TRUE(Names.has_value());
  // Directory order is unspecified, so sort before comparing.
  std::sort(Names->begin(), Names->end());
  EXPECT_EQ(*Names, (std::vector<std::string>{"a.bmp", "dangling.bmp", "folder"}));
  EXPECT_FALSE(EntriesOf(At("missing")).has_value());
}

}  // namespace
