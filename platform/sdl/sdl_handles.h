// Owning handles of SDL objects, for the platform's .cpp files (never included by the game).
#pragma once

#include <SDL.h>

#include <memory>

struct SdlWindowDeleter {
  void operator()(SDL_Window* Window) const { SDL_DestroyWindow(Window); }
};
// A window, destroyed with its handle.
using WindowPtr = std::unique_ptr<SDL_Window, SdlWindowDeleter>;

struct SdlSurfaceDeleter {
  void operator()(SDL_Surface* Surface) const { SDL_FreeSurface(Surface); }
};
// A surface, freed with its handle (a surface over borrowed pixels frees only itself).
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

struct SdlGameControllerDeleter {
  void operator()(SDL_GameController* Controller) const { SDL_GameControllerClose(Controller); }
};
// An opened game controller, closed with its handle (before SDL's game-controller subsystem
// ends).
using GameControllerPtr = std::unique_ptr<SDL_GameController, SdlGameControllerDeleter>;

struct SdlJoystickDeleter {
  void operator()(SDL_Joystick* Joystick) const { SDL_JoystickClose(Joystick); }
};
// An opened joystick, closed with its handle (before SDL's joystick subsystem ends).
using JoystickPtr = std::unique_ptr<SDL_Joystick, SdlJoystickDeleter>;
