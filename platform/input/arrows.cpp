/*
 * Holds the arrow table and looks it up both ways: by arrow as an index, by key code as a search.
 */
#include "input/arrows.h"

#include <SDL_gamecontroller.h>
#include <SDL_joystick.h>
#include <SDL_keycode.h>

const std::array<TArrowRow, 4> Arrows{{
    {TArrow::Left, VK_LEFT, SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_HAT_LEFT, 0, -1},
    {TArrow::Up, VK_UP, SDLK_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_HAT_UP, 1, -1},
    {TArrow::Right, VK_RIGHT, SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_HAT_RIGHT, 0, 1},
    {TArrow::Down, VK_DOWN, SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_HAT_DOWN, 1, 1},
}};

// The enum value is the index, so rows must stay in TArrow's order; at() throws on a value past
// the table.
const TArrowRow& RowOf(TArrow Arrow) { return Arrows.at(static_cast<std::size_t>(Arrow)); }

std::optional<TArrow> ArrowOfKey(Word Key) {
  for (const TArrowRow& Row : Arrows) {
    if (Row.Key == Key) {
      return Row.Arrow;
    }
  }
  return std::nullopt;
}
