// SDL's virtual devices for the controllers' tests: a game controller (SDL maps it) and a plain
// joystick with one hat and two axes (SDL has no mapping for it).
#pragma once

#include <SDL.h>

inline SDL_VirtualJoystickDesc ControllerDesc() {
  SDL_VirtualJoystickDesc Desc{};
  Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  Desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  Desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  Desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  Desc.name = "Virtual controller";
  return Desc;
}

inline SDL_VirtualJoystickDesc JoystickDesc() {
  SDL_VirtualJoystickDesc Desc{};
  Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  Desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  Desc.naxes = 2;
  Desc.nbuttons = 2;
  Desc.nhats = 1;
  Desc.name = "Virtual joystick";
  return Desc;
}
