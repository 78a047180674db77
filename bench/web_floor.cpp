// The least a web page of this kind can cost: a program on the same platform code
// (window_present_web.cpp, event_wait_web.cpp) that wakes every 100 ms, as the game's timer
// does, and puts 22 rectangles of 56 x 30 on the canvas, about what a tick of the game changes,
// without a game. scripts/measure-web measures it beside the game.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "application/event_wait.h"
#include "screen/window_present.h"

int main() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return 1;
  }
  // The game's window: its size fixed, so that the canvas keeps 801 x 601 pixels and the page
  // scales it as it scales the game's (a resizable window would take the canvas's size on the
  // page, fewer pixels than the game's).
  SDL_Window* Window = SDL_CreateWindow("floor", 0, 0, 801, 601, PlatformWindowFlags());
  SDL_Surface* Surface = Window == nullptr ? nullptr : SDL_GetWindowSurface(Window);
  if (Surface == nullptr) {
    return 1;
  }
  SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 240, 240, 240));
  PresentWholeSurface(*Window);
  constexpr int Interval = 100;
  constexpr int Count = 22;
  std::vector<SDL_Rect> Rects;
  for (int I = 0; I < Count; ++I) {
    Rects.push_back({(I % 11) * 70, (I / 11) * 200 + 40, 56, 30});
  }
  // No device is opened: the wait reads none, as the game's reads none without a gamepad.
  TInputDevices Devices;
  Uint64 Next = SDL_GetTicks64() + Interval;
  for (std::uint8_t Shade = 0;; ++Shade) {
    const Uint64 Now = SDL_GetTicks64();
    SDL_Event Event;
    if (WaitForEvent(Event, Now >= Next ? 0 : static_cast<int>(Next - Now), Devices, Window) != 0) {
      if (Event.type == SDL_QUIT) {
        break;
      }
      continue;
    }
    Next += Interval;
    for (const SDL_Rect& Rect : Rects) {
      SDL_FillRect(Surface, &Rect, SDL_MapRGB(Surface->format, Shade, 128, 255 - Shade));
    }
    PresentSurfaceRects(*Window, Rects);
  }
  SDL_DestroyWindow(Window);
  SDL_Quit();
  return 0;
}
