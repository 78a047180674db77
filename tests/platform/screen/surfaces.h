// Surfaces for the presenter's tests: made in a given pixel format, freed with their handle.
#pragma once

#include <SDL.h>

#include <stdexcept>

#include "sdl/sdl_handles.h"

inline SurfacePtr MakeSurface(int Width, int Height, Uint32 Format) {
  SurfacePtr Surface(SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, Format));
  if (!Surface) {
    throw std::runtime_error(SDL_GetError());
  }
  return Surface;
}
