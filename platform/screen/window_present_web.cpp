// The web page's way of showing frames: the rectangles of the window's surface are put on the
// page's canvas as they are, one putImageData each. SDL's own web framebuffer would copy the
// whole surface to the canvas on every update, whatever rectangles it is given.
#include <emscripten.h>

#include "screen/window_present.h"

// clang-format off
// The page's canvas and its 2D context, asked of the browser once per canvas.
EM_JS(void, RememberCanvasContext, (), {
  if (Module['fimboContext'] === undefined || Module['fimboContext'].canvas !== Module['canvas']) {
    Module['fimboContext'] = Module['canvas'].getContext('2d');
  }
});

// Puts the Width x Height rectangle at (Left, Top) of a 32-bit surface whose pixels start at
// Pixels, Pitch bytes a row, on the same place of the page's canvas. The surface's layout on
// the web (0x00BBGGRR: bytes R, G, B and one unused) is the canvas's own, so each pixel is
// copied as it is, only made opaque. The copy goes to the same place of one picture of the
// canvas's size, kept while the canvas keeps its size, and only the rectangle of it is put:
// the rectangles' sizes change from frame to frame, and a picture made for each would be
// allocated and collected again every frame.
EM_JS(void, PutSurfaceRectOnCanvas,
      (const void* Pixels, int Pitch, int Left, int Top, int Width, int Height), {
  const Context = Module['fimboContext'];
  const Canvas = Context.canvas;
  // Only what lies on the canvas, which has the surface's size but for a moment of resizing.
  Width = Math.min(Width, Canvas.width - Left);
  Height = Math.min(Height, Canvas.height - Top);
  if (Width <= 0 || Height <= 0) {
    return;
  }
  let Picture = Module['fimboPicture'];
  if (!Picture || Picture.width !== Canvas.width || Picture.height !== Canvas.height) {
    Picture = Module['fimboPicture'] = Context.createImageData(Canvas.width, Canvas.height);
  }
  const To = new Uint32Array(Picture.data.buffer);
  const From = HEAPU32;
  const RowWords = Pitch >> 2;
  let Source = (Pixels >> 2) + Top * RowWords + Left;
  let Target = Top * Picture.width + Left;
  for (let Y = 0; Y < Height; ++Y) {
    for (let X = 0; X < Width; ++X) {
      To[Target + X] = From[Source + X] | 0xFF000000;
    }
    Source += RowWords;
    Target += Picture.width;
  }
  Context.putImageData(Picture, 0, 0, Left, Top, Width, Height);
});

// Whether the canvas was cleared since the last call: setting its size, as SDL does when the
// browser's window is resized, clears it and resets its context's state, among it the line
// width, which nothing here draws with; the mark is that width.
EM_JS(int, CanvasClearedSinceLastAsked, (), {
  const Context = Module['fimboContext'];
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
  RememberCanvasContext();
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
    RememberCanvasContext();
    static_cast<void>(CanvasClearedSinceLastAsked());
    PutWholeOnCanvas(*Surface);
  }
}

Uint32 PlatformWindowFlags() { return 0; }
