#include "png_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace png {
namespace {

std::uint32_t Crc32(const std::uint8_t* Data, std::size_t Size, std::uint32_t Crc = 0) {
  static const std::array<std::uint32_t, 256> Table = [] {
    std::array<std::uint32_t, 256> Result{};
    for (std::uint32_t N = 0; N < Result.size(); ++N) {
      std::uint32_t C = N;
      for (int K = 0; K < 8; ++K) {
        C = (C & 1U) != 0 ? 0xEDB88320U ^ (C >> 1U) : C >> 1U;
      }
      Result.at(N) = C;
    }
    return Result;
  }();
  Crc = ~Crc;
  for (std::size_t I = 0; I < Size; ++I) {
    Crc = Table.at((Crc ^ Data[I]) & 0xFFU) ^ (Crc >> 8U);
  }
  return ~Crc;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& Data) {
  std::uint32_t A = 1;
  std::uint32_t B = 0;
  for (const std::uint8_t Byte : Data) {
    A = (A + Byte) % 65521U;
    B = (B + A) % 65521U;
  }
  return B << 16U | A;
}

void PutBigEndian32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) {
    Out.push_back(static_cast<std::uint8_t>(Value >> static_cast<unsigned>(Shift)));
  }
}

// A chunk: length, type, data, and the CRC over type and data.
void PutChunk(std::vector<std::uint8_t>& Out, std::string_view Type,
              const std::vector<std::uint8_t>& Data) {
  PutBigEndian32(Out, static_cast<std::uint32_t>(Data.size()));
  const std::size_t TypeStart = Out.size();
  Out.insert(Out.end(), Type.begin(), Type.end());
  Out.insert(Out.end(), Data.begin(), Data.end());
  PutBigEndian32(Out, Crc32(Out.data() + TypeStart, Out.size() - TypeStart));
}

// A zlib stream of Raw in stored (uncompressed) deflate blocks of at most 65535 bytes.
std::vector<std::uint8_t> ZlibStored(const std::vector<std::uint8_t>& Raw) {
  constexpr std::size_t MaxBlock = 65535;
  std::vector<std::uint8_t> Out{0x78, 0x01};
  std::size_t Done = 0;
  do {
    const std::size_t Size = std::min(MaxBlock, Raw.size() - Done);
    const bool Last = Done + Size == Raw.size();
    Out.push_back(Last ? 1 : 0);
    const auto Length = static_cast<std::uint16_t>(Size);
    const auto Complement = static_cast<std::uint16_t>(~Length);
    Out.push_back(static_cast<std::uint8_t>(Length & 0xFFU));
    Out.push_back(static_cast<std::uint8_t>(Length >> 8U));
    Out.push_back(static_cast<std::uint8_t>(Complement & 0xFFU));
    Out.push_back(static_cast<std::uint8_t>(Complement >> 8U));
    Out.insert(Out.end(), Raw.begin() + static_cast<std::ptrdiff_t>(Done),
               Raw.begin() + static_cast<std::ptrdiff_t>(Done + Size));
    Done += Size;
  } while (Done < Raw.size());
  PutBigEndian32(Out, Adler32(Raw));
  return Out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& Picture) {
  if (Picture.Width <= 0 || Picture.Height <= 0) {
    throw std::invalid_argument("a PNG picture needs a positive width and height");
  }
  const std::size_t RowBytes = static_cast<std::size_t>(Picture.Width) * 4;
  if (Picture.Bytes.size() != RowBytes * static_cast<std::size_t>(Picture.Height)) {
    throw std::invalid_argument("the PNG picture's pixels do not match its size");
  }
  // Each row starts with its filter type; 0 is none.
  std::vector<std::uint8_t> Raw;
  Raw.reserve((RowBytes + 1) * static_cast<std::size_t>(Picture.Height));
  for (int Y = 0; Y < Picture.Height; ++Y) {
    Raw.push_back(0);
    const auto Row = Picture.Bytes.begin() + static_cast<std::ptrdiff_t>(RowBytes) * Y;
    Raw.insert(Raw.end(), Row, Row + static_cast<std::ptrdiff_t>(RowBytes));
  }

  std::vector<std::uint8_t> Out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> Header;
  PutBigEndian32(Header, static_cast<std::uint32_t>(Picture.Width));
  PutBigEndian32(Header, static_cast<std::uint32_t>(Picture.Height));
  // 8 bits a channel, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
  Header.insert(Header.end(), {8, 6, 0, 0, 0});
  PutChunk(Out, "IHDR", Header);
  PutChunk(Out, "IDAT", ZlibStored(Raw));
  PutChunk(Out, "IEND", {});
  return Out;
}

}  // namespace png
