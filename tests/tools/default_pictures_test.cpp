/*
 * Checks how the built-in pictures lie in memory and that their pages can be let go without losing
 * content. Both tests reach the common storage through the first file's Storage.
 */
#include "files/default_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string_view>

#include "files/resident_pages.h"

namespace {

std::uint64_t Sum(std::span<const std::uint8_t> Bytes) {
  // Order counts, so swapped bytes show: 1, 2 gives 33 but 2, 1 gives 63. Overflow just wraps.
  return std::accumulate(Bytes.begin(), Bytes.end(), std::uint64_t{0},
                         [](std::uint64_t Total, std::uint8_t Byte) { return Total * 31 + Byte; });
}

// The six lie one after another in one storage of whole blocks, which nothing else shares.
TEST(DefaultPictures, LieOneAfterAnotherInWholeBlocksOfTheirOwn) {
  const std::span<const TBuiltInFile> Files = DefaultPictures();
  ASSERT_EQ(Files.size(), 6U);
  const std::span<const std::uint8_t> Storage = Files.front().Storage;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Storage.data()) % BuiltInBlock, 0U);
  EXPECT_EQ(Storage.size() % BuiltInBlock, 0U);
  const std::uint8_t* Next = Storage.data();
  for (const TBuiltInFile& File : Files) {
    SCOPED_TRACE(File.Name);
    EXPECT_EQ(File.Storage.data(), Storage.data());
    EXPECT_EQ(File.Storage.size(), Storage.size());
    // Each file must start exactly where the one before ended, with no gap.
    EXPECT_EQ(File.Bytes.data(), Next);
    ASSERT_GE(File.Bytes.size(), 2U);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(File.Bytes.data()), 2), "BM");
    Next = File.Bytes.data() + File.Bytes.size();
  }
  EXPECT_LE(Next, Storage.data() + Storage.size());
  // Less than one block may be left over after the last file.
  EXPECT_GT(Next + BuiltInBlock, Storage.data() + Storage.size());
}

// Given back, the pages are read from the program's file again as they were.
TEST(DefaultPictures, PagesGivenBackReadAgainAsTheyWere) {
  const std::span<const std::uint8_t> Storage = DefaultPictures().front().Storage;
  // Summing reads every byte, which also brings the pages into memory before they are let go.
  const std::uint64_t Before = Sum(Storage);
  LetPagesGo(Storage);
  EXPECT_EQ(Sum(Storage), Before);
}

}  // namespace
