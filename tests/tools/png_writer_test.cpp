// The PNG files of the icon, read back with libpng's reader: the header says 8-bit RGBA of the
// picture's size, and every pixel comes back as it was, alpha included.
#include "png_writer.h"
#include "support/case_names.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, as PNG stores numbers: 0, 0, 1, 0 gives 256. A short file makes
// at() throw.
std::uint32_t BigEndian32(const Bytes& Data, std::size_t At) {
  return static_cast<std::uint32_t>(Data.at(At)) << 24U |
         static_cast<std::uint32_t>(Data.at(At + 1)) << 16U |
         static_cast<std::uint32_t>(Data.at(At + 2)) << 8U | Data.at(At + 3);
}

struct SizeCase {
  const char* Name;
  int Width;
  int Height;
};
using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

class PngWriterSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(PngWriterSizes, HeaderAndPixelsReadBack) {
  const SizeCase& Case = GetParam();
  png::RgbaImage Picture{Case.Width, Case.Height, {}};
  // I * 7 alone repeats every 256 bytes, or 64 pixels, which would make all rows of the 128 and
  // 256 wide pictures alike; I / 1021 shifts the pattern so that misplaced rows show.
  for (int I = 0; I < Case.Width * Case.Height * 4; ++I) {
    Picture.Bytes.push_back(static_cast<std::uint8_t>(I * 7 + I / 1021));
  }
  const Bytes File = png::EncodePng(Picture);

  // The signature, then IHDR: the size, 8 bits, colour type 6 (RGBA), no interlacing.
  ASSERT_GE(File.size(), 33U);
  EXPECT_EQ(Bytes(File.begin(), File.begin() + 8),
            (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  // Bytes 8 to 11 hold the chunk's length. The 13 bytes of data run from 16 to 28, and a 4-byte
  // checksum brings the total to 33.
  EXPECT_EQ(std::string(File.begin() + 12, File.begin() + 16), "IHDR");
  EXPECT_EQ(BigEndian32(File, 16), static_cast<std::uint32_t>(Case.Width));
  EXPECT_EQ(BigEndian32(File, 20), static_cast<std::uint32_t>(Case.Height));
  EXPECT_EQ(Bytes(File.begin() + 24, File.begin() + 29), (Bytes{8, 6, 0, 0, 0}));

  // libpng wants the structure zeroed and its version set before reading begins.
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&Image, File.data(), File.size()), 0) << Image.message;
  EXPECT_EQ(Image.width, static_cast<png_uint_32>(Case.Width));
  EXPECT_EQ(Image.height, static_cast<png_uint_32>(Case.Height));
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it.
  Image.format = PNG_FORMAT_RGBA;
  Bytes Read(PNG_IMAGE_SIZE(Image));
  // A row stride of 0 means rows packed from the top down, the layout of Picture.Bytes.
  ASSERT_NE(png_image_finish_read(&Image, nullptr, Read.data(), 0, nullptr), 0) << Image.message;
  EXPECT_EQ(Read, Picture.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngWriterSizes,
                         testing::Values(SizeCase{"OnePixel", 1, 1}, SizeCase{"Small", 3, 2},
                                         SizeCase{"Wide", 128, 127}, SizeCase{"Tall", 5, 300},
                                         SizeCase{"LargestIcon", 256, 256}),
                         [](const testing::TestParamInfo<SizeCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST(PngWriter, RefusesPixelsThatDoNotMatchTheSize) {
  // 2 x 2 pixels need 16 bytes, so 15 is one short.
  EXPECT_THROW(static_cast<void>(png::EncodePng({2, 2, Bytes(15)})), std::invalid_argument);
  // No bytes is the right count for 0 x 1, so the size itself must be refused.
  EXPECT_THROW(static_cast<void>(png::EncodePng({0, 1, Bytes{}})), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(png::EncodePng({1, -1, Bytes{}})), std::invalid_argument);
}

}  // namespace
