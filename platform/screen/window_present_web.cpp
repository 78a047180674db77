// The web page's way of showing frames: the rectangles of the window's surface are put on the
// page's canvas as they are, one putImageData each. SDL's own web framebuffer would copy the
// whole surface to the canvas on every update, whatever rectangles it is given.
#include <emscripten.h>

#include "screen/window_present.h"

// Puts the Width x Height rectangle at (Left, Top) of a 32-bit surface whose pixels start at
// Pixels, Pitch bytes a row, on the same place of the page's canvas. The surface's layout on
// the web (0x00BBGGRR: bytes R, G, B and one unused) is the canvas's own, so each pixel is
// copied as it is, only made opaque.
// clang-format off
EM_JS(void, PutSurfaceRectOnCanvas,
      (const void* Pixels, int Pitch, int Left, int Top, int Width, int Height), {
  const Context = Module['canvas'].getContext('2d');
  // The last picture of each size is kept: every frame here has the same few sizes, and a
  // whole window's picture is 1.9 MB.
  const Pictures = Module['fimboPictures'] = Module['fimboPictures'] || new Map();
  const Size = Width + 'x' + Height;
  let Picture = Pictures.get(Size);
  if (!Picture) {
    if (Pictures.size > 16) {
      Pictures.clear();
    }
    Picture = Context.createImageData(Width, Height);
    Pictures.set(Size, Picture);
  }
  const To = new Uint32Array(Picture.data.buffer);
  const From = HEAPU32;
  const RowWords = Pitch >> 2;
  let Source = (Pixels >> 2) + Top * RowWords + Left;
  let Target = 0;
  for (let Y = 0; Y < Height; ++Y) {
    for (let X = 0; X < Width; ++X) {
      To[Target + X] = From[Source + X] | 0xFF000000;
    }
    Source += RowWords;
    Target += Width;
  }
  Context.putImageData(Picture, Left, Top);
});

// Whether the canvas was cleared since the last call: setting its size, as SDL does when the
// browser's window is resized, clears it and resets its context's state, among it the line
// width, which nothing here draws with; the mark is that width.
EM_JS(int, CanvasClearedSinceLastAsked, (), {
  const Context = Module['canvas'].getContext('2d');
  const Cleared = Context.lineWidth !== 3;
  Context.lineWidth = 3;
  return Cleared;
});
// clang-format on

namespace {

void PutOnCanvas(const SDL_Surface& Surface, const SDL_Rect& Rect) {
  const SDL_Rect Whole{0, 0, Surface.w, Surface.h};
  SDL_Rect Shown;
  if (SDL_IntersectRect(&Rect, &Whole, &Shown) == SDL_TRUE) {
    PutSurfaceRectOnCanvas(Surface.pixels, Surface.pitch, Shown.x, Shown.y, Shown.w, Shown.h);
  }
}

void PutWholeOnCanvas(const SDL_Surface& Surface) {
  PutOnCanvas(Surface, {0, 0, Surface.w, Surface.h});
}

}  // namespace

void PresentSurfaceRects(SDL_Window& Window, const std::vector<SDL_Rect>& Rects) {
  const SDL_Surface* Surface = SDL_GetWindowSurface(&Window);
  if (Surface == nullptr || Rects.empty()) {
    return;
  }
  // The surface holds the whole frame: a cleared canvas gets all of it, not only what changed.
  if (CanvasClearedSinceLastAsked() != 0) {
    PutWholeOnCanvas(*Surface);
    return;
  }
  for (const SDL_Rect& Rect : Rects) {
    PutOnCanvas(*Surface, Rect);
  }
}

void PresentWholeSurface(SDL_Window& Window) {
  const SDL_Surface* Surface = SDL_GetWindowSurface(&Window);
  if (Surface != nullptr) {
    static_cast<void>(CanvasClearedSinceLastAsked());
    PutWholeOnCanvas(*Surface);
  }
}

Uint32 PlatformWindowFlags() { return 0; }
