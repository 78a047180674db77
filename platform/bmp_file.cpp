/*
 * Turns the bytes of a BMP into TColor pixels: SDL loads them as a surface, converts that to one
 * fixed format, and the rows are then copied out. A step that fails in SDL gives an empty result,
 * and SurfacePtr frees the surfaces on every way out.
 */
#include "bmp_file.h"

#include <SDL.h>

#include <memory>

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* Surface) const { SDL_FreeSurface(Surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

std::optional<TDecodedPicture> DecodeBmp(std::span<const std::uint8_t> Bytes) {
  // SDL takes the size as an int, so a longer input must be refused before the cast below.
  if (Bytes.empty() || Bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  SDL_RWops* Stream = SDL_RWFromConstMem(Bytes.data(), static_cast<int>(Bytes.size()));
  if (Stream == nullptr) {
    return std::nullopt;
  }
  // With freesrc set SDL closes Stream itself, also when loading fails.
  const SurfacePtr Loaded(SDL_LoadBMP_RW(Stream, /*freesrc=*/1));
  if (!Loaded) {
    return std::nullopt;
  }
  // XBGR8888 is TColor's layout; converting to a format without alpha drops any alpha the
  // file carried (a 32-bit BMP's fourth byte), so only the transparent colour hides pixels.
  const SurfacePtr Converted(SDL_ConvertSurfaceFormat(Loaded.get(), SDL_PIXELFORMAT_XBGR8888, 0));
  if (!Converted) {
    return std::nullopt;
  }
  TDecodedPicture Picture;
  Picture.Width = Converted->w;
  Picture.Height = Converted->h;
  Picture.Pixels.resize(static_cast<std::size_t>(Picture.Width) *
                        static_cast<std::size_t>(Picture.Height));
  const auto* Rows = static_cast<const std::uint8_t*>(Converted->pixels);
  for (int Y = 0; Y < Picture.Height; ++Y) {
    // Rows are found by pitch, in bytes, which may be more than Width * 4.
    const auto* Row = reinterpret_cast<const std::uint32_t*>(Rows + static_cast<std::ptrdiff_t>(Y) *
                                                                        Converted->pitch);
    TColor* Out = Picture.Pixels.data() + static_cast<std::ptrdiff_t>(Y) * Picture.Width;
    for (int X = 0; X < Picture.Width; ++X) {
      // Clears the unused top byte: 0xFF0000FF becomes 0x000000FF.
      Out[X] = Row[X] & 0x00FFFFFFU;
    }
  }
  return Picture;
}
