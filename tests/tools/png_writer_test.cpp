// The PNG encoder of the icon files: every chunk's check sum, the zlib stream's stored blocks
// (split where a block is full) and its check sum, and the pixels read back, for sizes on both
// sides of one block's limit.
#include "png_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t BigEndian32(const Bytes& Data, std::size_t At) {
  return static_cast<std::uint32_t>(Data.at(At)) << 24U |
         static_cast<std::uint32_t>(Data.at(At + 1)) << 16U |
         static_cast<std::uint32_t>(Data.at(At + 2)) << 8U | Data.at(At + 3);
}

// CRC-32 bit by bit, as the PNG standard defines it (no table, unlike the encoder).
std::uint32_t ReferenceCrc(const Bytes& Data, std::size_t From, std::size_t To) {
  std::uint32_t Crc = 0xFFFFFFFFU;
  for (std::size_t I = From; I < To; ++I) {
    Crc ^= Data.at(I);
    for (int Bit = 0; Bit < 8; ++Bit) {
      Crc = (Crc >> 1U) ^ (0xEDB88320U & (0U - (Crc & 1U)));
    }
  }
  return ~Crc;
}

struct Chunk {
  std::string Type;
  Bytes Data;
};

// Splits a PNG file into its chunks, checking the signature and every chunk's CRC.
std::vector<Chunk> ReadChunks(const Bytes& File) {
  const Bytes Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(Bytes(File.begin(), File.begin() + 8), Signature);
  std::vector<Chunk> Chunks;
  std::size_t At = 8;
  while (At < File.size()) {
    const std::uint32_t Length = BigEndian32(File, At);
    const std::size_t TypeAt = At + 4;
    const std::size_t End = TypeAt + 4 + Length;
    EXPECT_LE(End + 4, File.size());
    Chunk Read{std::string(File.begin() + static_cast<std::ptrdiff_t>(TypeAt),
                           File.begin() + static_cast<std::ptrdiff_t>(TypeAt + 4)),
               Bytes(File.begin() + static_cast<std::ptrdiff_t>(TypeAt + 4),
                     File.begin() + static_cast<std::ptrdiff_t>(End))};
    EXPECT_EQ(BigEndian32(File, End), ReferenceCrc(File, TypeAt, End)) << "chunk " << Read.Type;
    Chunks.push_back(std::move(Read));
    At = End + 4;
  }
  return Chunks;
}

// Inflates a zlib stream that holds only stored blocks; checks the header, that only the last
// block is final, each block's length against its complement, and the Adler-32 at the end.
Bytes InflateStored(const Bytes& Stream, int& BlockCount) {
  EXPECT_EQ((Stream.at(0) * 256 + Stream.at(1)) % 31, 0) << "zlib header check";
  EXPECT_EQ(Stream.at(0) & 0x0FU, 8) << "deflate";
  Bytes Out;
  std::size_t At = 2;
  BlockCount = 0;
  bool Final = false;
  while (!Final) {
    Final = (Stream.at(At) & 1U) != 0;
    EXPECT_EQ(Stream.at(At) >> 1U, 0) << "stored block";
    const unsigned Length = Stream.at(At + 1) | Stream.at(At + 2) << 8U;
    const unsigned Complement = Stream.at(At + 3) | Stream.at(At + 4) << 8U;
    EXPECT_EQ(Length ^ 0xFFFFU, Complement);
    At += 5;
    Out.insert(Out.end(), Stream.begin() + static_cast<std::ptrdiff_t>(At),
               Stream.begin() + static_cast<std::ptrdiff_t>(At + Length));
    At += Length;
    ++BlockCount;
  }
  std::uint32_t A = 1;
  std::uint32_t B = 0;
  for (const std::uint8_t Byte : Out) {
    A = (A + Byte) % 65521U;
    B = (B + A) % 65521U;
  }
  EXPECT_EQ(BigEndian32(Stream, At), B << 16U | A) << "Adler-32";
  EXPECT_EQ(At + 4, Stream.size());
  return Out;
}

struct SizeCase {
  const char* Name;
  int Width;
  int Height;
  int Blocks;  // stored blocks of at most 65535 bytes for the rows, one filter byte each
};

class PngWriterSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(PngWriterSizes, ChunksBlocksAndPixelsReadBack) {
  const SizeCase& Case = GetParam();
  png::RgbaImage Picture{Case.Width, Case.Height, {}};
  for (int I = 0; I < Case.Width * Case.Height * 4; ++I) {
    Picture.Bytes.push_back(static_cast<std::uint8_t>(I * 7 + I / 1021));
  }
  const std::vector<Chunk> Chunks = ReadChunks(png::EncodePng(Picture));

  ASSERT_GE(Chunks.size(), 3U);
  EXPECT_EQ(Chunks.front().Type, "IHDR");
  EXPECT_EQ(Chunks.back().Type, "IEND");
  EXPECT_TRUE(Chunks.back().Data.empty());
  const Bytes& Header = Chunks.front().Data;
  ASSERT_EQ(Header.size(), 13U);
  EXPECT_EQ(BigEndian32(Header, 0), static_cast<std::uint32_t>(Case.Width));
  EXPECT_EQ(BigEndian32(Header, 4), static_cast<std::uint32_t>(Case.Height));
  EXPECT_EQ(Bytes(Header.begin() + 8, Header.end()), (Bytes{8, 6, 0, 0, 0}));

  Bytes Stream;
  for (std::size_t I = 1; I + 1 < Chunks.size(); ++I) {
    EXPECT_EQ(Chunks[I].Type, "IDAT");
    Stream.insert(Stream.end(), Chunks[I].Data.begin(), Chunks[I].Data.end());
  }
  int Blocks = 0;
  const Bytes Raw = InflateStored(Stream, Blocks);
  EXPECT_EQ(Blocks, Case.Blocks);

  Bytes Expected;
  const auto RowBytes = static_cast<std::ptrdiff_t>(Case.Width) * 4;
  for (int Y = 0; Y < Case.Height; ++Y) {
    Expected.push_back(0);  // filter: none
    const auto Row = Picture.Bytes.begin() + RowBytes * Y;
    Expected.insert(Expected.end(), Row, Row + RowBytes);
  }
  EXPECT_EQ(Raw, Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PngWriterSizes,
    testing::Values(SizeCase{"OnePixel", 1, 1, 1}, SizeCase{"Small", 3, 2, 1},
                    // 127 rows of 513 bytes fill 65151 bytes; 128 rows need a second block.
                    SizeCase{"JustOneBlock", 128, 127, 1}, SizeCase{"TwoBlocks", 128, 128, 2},
                    SizeCase{"LargestIcon", 256, 256, 5}),
    [](const testing::TestParamInfo<SizeCase>& Info) { return std::string(Info.param.Name); });

TEST(PngWriter, RefusesPixelsThatDoNotMatchTheSize) {
  EXPECT_THROW(static_cast<void>(png::EncodePng({2, 2, Bytes(15)})), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(png::EncodePng({0, 1, Bytes{}})), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(png::EncodePng({1, -1, Bytes{}})), std::invalid_argument);
}

}  // namespace
