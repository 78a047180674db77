/*
 * Shows frames through SDL's own window surface update, which copies the composed surface to the
 * screen.
 */
#include "screen/window_present.h"

void PresentSurfaceRects(SDL_Window& Window, const std::vector<SDL_Rect>& Rects) {
  // An empty list makes no SDL call.
  if (!Rects.empty()) {
    SDL_UpdateWindowSurfaceRects(&Window, Rects.data(), static_cast<int>(Rects.size()));
  }
}

void PresentWholeSurface(SDL_Window& Window) { SDL_UpdateWindowSurface(&Window); }

Uint32 PlatformWindowFlags() { return SDL_WINDOW_RESIZABLE; }
