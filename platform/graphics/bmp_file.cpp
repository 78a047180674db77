#include "graphics/bmp_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "sdl/sdl_handles.h"

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, no compression field
constexpr std::uint32_t InfoHeaderSize = 40;  // Windows 3.x and the longer ones after it
constexpr std::uint32_t Os2HeaderSize = 64;   // OS/2 2.x, whose code 3 means Huffman

constexpr std::uint32_t CompressionRgb = 0;
constexpr std::uint32_t CompressionRle8 = 1;
constexpr std::uint32_t CompressionRle4 = 2;
constexpr std::uint32_t CompressionBitfields = 3;

// The most pixels one RLE run codes, in 2 bytes.
constexpr std::int64_t PixelsPerRun = 255;

// What the header says about the pixels, as SDL_LoadBMP_RW reads it.
struct THeader {
  std::uint32_t InfoSize = 0;
  std::int64_t Width = 0;
  std::int64_t Rows = 0;  // the height, whichever way the rows are stored
  std::int64_t Bits = 0;
  std::uint32_t Compression = CompressionRgb;
};

std::uint32_t LittleEndian(std::span<const std::uint8_t> Bytes, std::size_t At, int Size) {
  std::uint32_t Value = 0;
  for (int I = Size - 1; I >= 0; --I) {
    Value = (Value << 8U) | Bytes[At + static_cast<std::size_t>(I)];
  }
  return Value;
}

// The header's fields; nothing when the file is too short to hold them or has an info header
// size that SDL does not read (it refuses those files too).
std::optional<THeader> ReadHeader(std::span<const std::uint8_t> Bytes) {
  if (Bytes.size() < FileHeaderSize + 4 || Bytes[0] != 'B' || Bytes[1] != 'M') {
    return std::nullopt;
  }
  THeader Header;
  Header.InfoSize = LittleEndian(Bytes, FileHeaderSize, 4);
  std::int64_t Height = 0;
  if (Header.InfoSize == CoreHeaderSize) {
    if (Bytes.size() < FileHeaderSize + CoreHeaderSize) {
      return std::nullopt;
    }
    Header.Width = LittleEndian(Bytes, 18, 2);
    Height = LittleEndian(Bytes, 20, 2);
    Header.Bits = LittleEndian(Bytes, 24, 2);
  } else if (Header.InfoSize >= InfoHeaderSize) {
    if (Bytes.size() < FileHeaderSize + InfoHeaderSize) {
      return std::nullopt;
    }
    Header.Width = static_cast<std::int32_t>(LittleEndian(Bytes, 18, 4));
    Height = static_cast<std::int32_t>(LittleEndian(Bytes, 22, 4));
    Header.Bits = LittleEndian(Bytes, 28, 2);
    Header.Compression = LittleEndian(Bytes, 30, 4);
  } else {
    return std::nullopt;
  }
  Header.Rows = Height < 0 ? -Height : Height;
  return Header;
}

// Whether SDL can decode the pixels the header announces and the file can hold them. Called
// before SDL_LoadBMP_RW, which allocates the whole picture before it reads a pixel: without
// this, a file of 80 bytes that claims 400000 x 260000 pixels asks for gigabytes.
bool CanHoldPixels(const THeader& Header, std::size_t FileSize) {
  const std::uint32_t Compression = Header.Compression;
  // SDL reads any other code (JPEG, PNG, OS/2 Huffman or RLE24, ...) as uncompressed rows, RLE
  // at a depth it was not made for as bytes of the wrong size, and colour masks at 8 bits or
  // fewer as colours instead of palette indices: each a picture of noise.
  const bool Decodable =
      Compression == CompressionRgb || (Compression == CompressionRle8 && Header.Bits == 8) ||
      (Compression == CompressionRle4 && Header.Bits == 4) ||
      (Compression == CompressionBitfields && Header.Bits > 8 && Header.InfoSize != Os2HeaderSize);
  if (!Decodable || Header.Width <= 0 || Header.Rows == 0 || Header.Bits == 0) {
    return false;
  }
  if (Header.Width > MaxPictureSide || Header.Rows > MaxPictureSide ||
      Header.Width * Header.Rows > MaxPicturePixels) {
    return false;
  }
  // SDL decodes into rows of at least a byte a pixel, each padded to 4 bytes, and finds their
  // end as height x pitch in an int: past INT32_MAX it reads no row and returns a black picture.
  const std::int64_t BytesPerPixel = std::max<std::int64_t>(1, (Header.Bits + 7) / 8);
  const std::int64_t Pitch = (Header.Width * BytesPerPixel + 3) / 4 * 4;
  if (Pitch > INT32_MAX / Header.Rows) {
    return false;
  }
  const auto Size = static_cast<std::int64_t>(FileSize);
  if (Compression == CompressionRle8 || Compression == CompressionRle4) {
    // At best every 2 bytes code a run of 255 pixels. Only the skip codes (end of line, delta,
    // end of picture) code none: the pixels they skip are undefined, and a picture with more
    // pixels than its data could code in runs is mostly undefined.
    return Header.Width * Header.Rows <= Size / 2 * PixelsPerRun;
  }
  // Uncompressed rows: at least ceil(width x bits / 8) bytes each, all in the file.
  const std::int64_t RowBytes = (Header.Width * Header.Bits + 7) / 8;
  return Header.Rows <= Size / RowBytes;
}

// Whether SDL's last failure was an allocation (SDL_OutOfMemory's text).
bool SdlOutOfMemory() { return std::strcmp(SDL_GetError(), "Out of memory") == 0; }

// SDL checks the palette indices of uncompressed rows but not those of RLE runs, whose pixels
// beyond the palette it would show black: the same fault in the file either way.
bool IndicesInPalette(const SDL_Surface& Surface) {
  const SDL_Palette* Palette = Surface.format->palette;
  if (Palette == nullptr || Surface.format->BitsPerPixel != 8 || Palette->ncolors >= 256) {
    return true;
  }
  const auto* Rows = static_cast<const std::uint8_t*>(Surface.pixels);
  for (int Y = 0; Y < Surface.h; ++Y) {
    const std::uint8_t* Row = Rows + static_cast<std::ptrdiff_t>(Y) * Surface.pitch;
    for (int X = 0; X < Surface.w; ++X) {
      if (Row[X] >= Palette->ncolors) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool BmpHeaderFits(std::span<const std::uint8_t> Start, std::uint64_t FileSize) {
  if (FileSize == 0 || FileSize > MaxBmpFileSize) {
    return false;
  }
  const std::optional<THeader> Header = ReadHeader(Start);
  return Header && CanHoldPixels(*Header, static_cast<std::size_t>(FileSize));
}

std::optional<TDecodedPicture> DecodeBmp(std::span<const std::uint8_t> Bytes, TPixelLayout Layout) {
  if (!BmpHeaderFits(Bytes, Bytes.size())) {
    return std::nullopt;
  }
  SDL_ClearError();
  SDL_RWops* Stream = SDL_RWFromConstMem(Bytes.data(), static_cast<int>(Bytes.size()));
  if (Stream == nullptr) {
    if (SdlOutOfMemory()) {
      throw std::bad_alloc();
    }
    return std::nullopt;
  }
  const SurfacePtr Loaded(SDL_LoadBMP_RW(Stream, /*freesrc=*/1));
  if (!Loaded && SdlOutOfMemory()) {
    throw std::bad_alloc();
  }
  if (!Loaded || !IndicesInPalette(*Loaded)) {
    return std::nullopt;
  }
  // Converted straight into the picture's pixels (no third copy of the picture while it
  // loads), in the layout asked for; a plain copy (no blending) to a format without alpha
  // drops any alpha the file carried (a 32-bit BMP's fourth byte), so only the transparent
  // colour hides pixels.
  TDecodedPicture Picture;
  Picture.Width = Loaded->w;
  Picture.Height = Loaded->h;
  Picture.Pixels.resize(static_cast<std::size_t>(Picture.Width) *
                        static_cast<std::size_t>(Picture.Height));
  const SurfacePtr Target(SDL_CreateRGBSurfaceWithFormatFrom(
      Picture.Pixels.data(), Picture.Width, Picture.Height, 32,
      Picture.Width * static_cast<int>(sizeof(TPixel)),
      Layout == TPixelLayout::Xrgb ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_XBGR8888));
  if (!Target || SDL_SetSurfaceBlendMode(Loaded.get(), SDL_BLENDMODE_NONE) != 0 ||
      SDL_BlitSurface(Loaded.get(), nullptr, Target.get(), nullptr) != 0) {
    if (SdlOutOfMemory()) {
      throw std::bad_alloc();
    }
    return std::nullopt;
  }
  for (TPixel& Pixel : Picture.Pixels) {
    Pixel &= 0x00FFFFFFU;
  }
  return Picture;
}
