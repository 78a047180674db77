// The four arrows the game steers by, and the one table of what they are called: the key code
// the form receives for each, and each device's name of it. The keyboard, the game
// controllers, the sticks and the web page's touch pad all read this table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "input/keys.h"

// The arrows, in the table's order.
enum class TArrow : std::uint8_t { Left, Up, Right, Down };

struct TArrowRow {
  TArrow Arrow;
  Word Key;                   // the virtual-key code the form receives
  std::int32_t SdlKey;        // the keyboard's key (SDL_Keycode)
  std::uint8_t DpadButton;    // a game controller's d-pad button (SDL_GameControllerButton)
  std::uint8_t HatDirection;  // a joystick hat's direction (SDL_HAT_*); a diagonal holds two
  std::uint8_t StickAxis;     // the stick's axis the arrow lies on: 0 across, 1 up and down
  std::int8_t StickSign;      // which way along it: -1 left or up, 1 right or down
};

// The table, one row an arrow in TArrow's order.
extern const std::array<TArrowRow, 4> Arrows;

// The arrow's row of the table.
const TArrowRow& RowOf(TArrow Arrow);

// Called for a key code from the keyboard or the web page: the arrow whose key code Key is, or
// none for any other key.
std::optional<TArrow> ArrowOfKey(Word Key);
