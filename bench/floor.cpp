// floor: the least any version of the game must do to show its frames, for comparison with the
// running game (scripts/measure-game runs both side by side).
//
// A plain SDL2 program, run in the game's directory, with the game's kind of window: an 801 x 601
// window surface (no GPU renderer), shown white, sleeping in the event wait between ticks of
// 100 ms. It holds the two 800 x 600 frames any version must hold, the background
// (pozadie.bmp) and the playfield canvas (here a copy of it), in the surface's own pixel format.
// The first tick shows the background whole; every later tick moves eleven 56 x 30 sprites and
// copies each one's old place from the background and its new place from the canvas to the
// surface, then shows just those 22 rectangles, in one update. Closing the window ends it with
// exit code 0; any failure with 1 and a message on standard error.
//
// Only SDL is called, so that the same program can be built wherever the game is (its owning
// handles come from the platform's header of SDL handles, which holds nothing else).
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <array>
#include <cstdio>
#include <vector>

#include "sdl/sdl_handles.h"

namespace {

constexpr int ClientWidth = 801;
constexpr int ClientHeight = 601;
constexpr int FieldWidth = 800;
constexpr int FieldHeight = 600;
constexpr int SpriteWidth = 56;
constexpr int SpriteHeight = 30;
constexpr int SpriteCount = 11;
constexpr Uint32 TickMs = 100;

int Failed(const char* What) {
  std::fprintf(stderr, "floor: %s: %s\n", What, SDL_GetError());
  return 1;
}

// A sprite bouncing inside the playfield, a few pixels a tick.
struct TSprite {
  SDL_Rect Place;
  int DeltaX;
  int DeltaY;

  void Move() {
    if (Place.x + DeltaX < 0 || Place.x + DeltaX > FieldWidth - SpriteWidth) {
      DeltaX = -DeltaX;
    }
    if (Place.y + DeltaY < 0 || Place.y + DeltaY > FieldHeight - SpriteHeight) {
      DeltaY = -DeltaY;
    }
    Place.x += DeltaX;
    Place.y += DeltaY;
  }
};

std::array<TSprite, SpriteCount> StartingSprites() {
  std::array<TSprite, SpriteCount> Sprites{};
  for (int I = 0; I < SpriteCount; ++I) {
    Sprites[static_cast<std::size_t>(I)] = {
        {40 + I * 64, 20 + (I % 4) * 60, SpriteWidth, SpriteHeight}, 2 + I % 4, 1 + I % 3};
  }
  return Sprites;
}

// The whole client area: white canvas before the first tick, the background after it, and the
// one-pixel grey strip beside and below the field.
void ComposeWhole(SDL_Surface& Screen, const SDL_Surface* Background) {
  SDL_FillRect(&Screen, nullptr, SDL_MapRGB(Screen.format, 240, 240, 240));
  SDL_Rect Field{0, 0, FieldWidth, FieldHeight};
  if (Background == nullptr) {
    SDL_FillRect(&Screen, &Field, SDL_MapRGB(Screen.format, 255, 255, 255));
  } else {
    SDL_BlitSurface(const_cast<SDL_Surface*>(Background), nullptr, &Screen, &Field);
  }
}

int Run() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return Failed("cannot start SDL's video");
  }
  // The tick's clock starts before the window is made, as the game's timer does.
  Uint32 NextTick = SDL_GetTicks() + TickMs;
  const WindowPtr Window(SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          ClientWidth, ClientHeight,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
  if (!Window) {
    return Failed("cannot create the window");
  }
  SDL_Surface* Screen = SDL_GetWindowSurface(Window.get());
  if (Screen == nullptr) {
    return Failed("the window has no surface");
  }
  SurfacePtr Background;
  {
    const SurfacePtr Loaded(SDL_LoadBMP("pozadie.bmp"));
    if (!Loaded) {
      return Failed("cannot read pozadie.bmp");
    }
    Background.reset(SDL_ConvertSurfaceFormat(Loaded.get(), Screen->format->format, 0));
  }
  if (!Background || Background->w < FieldWidth || Background->h < FieldHeight) {
    return Failed("pozadie.bmp is not an 800 x 600 picture");
  }
  const SurfacePtr Canvas(SDL_ConvertSurfaceFormat(Background.get(), Screen->format->format, 0));
  if (!Canvas) {
    return Failed("cannot make the canvas");
  }
  SDL_SetSurfaceBlendMode(Background.get(), SDL_BLENDMODE_NONE);
  SDL_SetSurfaceBlendMode(Canvas.get(), SDL_BLENDMODE_NONE);

  SDL_ShowWindow(Window.get());
  ComposeWhole(*Screen, nullptr);
  SDL_UpdateWindowSurface(Window.get());

  std::array<TSprite, SpriteCount> Sprites = StartingSprites();
  std::vector<SDL_Rect> Changed;
  bool Ticked = false;
  bool ShowWhole = false;
  for (;;) {
    const Uint32 Now = SDL_GetTicks();
    const int Wait = SDL_TICKS_PASSED(Now, NextTick) ? 0 : static_cast<int>(NextTick - Now);
    SDL_Event Event;
    if (SDL_WaitEventTimeout(&Event, Wait) != 0) {
      do {
        if (Event.type == SDL_QUIT) {
          return 0;
        }
        if (Event.type == SDL_WINDOWEVENT && (Event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                              Event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
          ShowWhole = true;
        }
      } while (SDL_PollEvent(&Event) != 0);
    }
    Screen = SDL_GetWindowSurface(Window.get());
    if (Screen == nullptr) {
      continue;
    }
    if (SDL_TICKS_PASSED(SDL_GetTicks(), NextTick)) {
      NextTick += TickMs;
      if (!Ticked) {
        Ticked = true;
        ShowWhole = true;
      } else {
        Changed.clear();
        for (TSprite& Sprite : Sprites) {
          SDL_Rect Old = Sprite.Place;
          SDL_BlitSurface(Background.get(), &Old, Screen, &Old);
          Changed.push_back(Sprite.Place);
          Sprite.Move();
          SDL_Rect New = Sprite.Place;
          SDL_BlitSurface(Canvas.get(), &New, Screen, &New);
          Changed.push_back(Sprite.Place);
        }
        if (!ShowWhole) {
          SDL_UpdateWindowSurfaceRects(Window.get(), Changed.data(),
                                       static_cast<int>(Changed.size()));
        }
      }
    }
    if (ShowWhole) {
      ShowWhole = false;
      ComposeWhole(*Screen, Ticked ? Background.get() : nullptr);
      SDL_UpdateWindowSurface(Window.get());
    }
  }
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  SDL_SetMainReady();
  const int Status = Run();
  SDL_Quit();
  return Status;
}
