/*
 * Wraps the icon's pixels in a temporary surface for SDL to copy; if that surface cannot be made,
 * the window's icon stays unchanged.
 */
#include <SDL.h>

#include <cstdint>

#include "screen/window_icon.h"
#include "sdl/sdl_handles.h"

void SetGameIcon(SDL_Window& Window) {
  const SurfacePtr Icon(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(WindowIcon.Pixels), WindowIcon.Size, WindowIcon.Size, 32,
      WindowIcon.Size * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888));
  if (Icon) {
    SDL_SetWindowIcon(&Window, Icon.get());  // SDL copies the pixels.
  }
}
