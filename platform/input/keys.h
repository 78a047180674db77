// Key codes as the game's key handlers receive them: Windows virtual-key codes.
#pragma once

#include <cstdint>

using Word = std::uint16_t;

constexpr Word VK_BACK = 8;
constexpr Word VK_TAB = 9;
constexpr Word VK_RETURN = 13;
constexpr Word VK_SHIFT = 16;
constexpr Word VK_CONTROL = 17;
constexpr Word VK_MENU = 18;
constexpr Word VK_ESCAPE = 27;
constexpr Word VK_SPACE = 32;
constexpr Word VK_PRIOR = 33;
constexpr Word VK_NEXT = 34;
constexpr Word VK_END = 35;
constexpr Word VK_HOME = 36;
constexpr Word VK_LEFT = 37;
constexpr Word VK_UP = 38;
constexpr Word VK_RIGHT = 39;
constexpr Word VK_DOWN = 40;
constexpr Word VK_INSERT = 45;
constexpr Word VK_DELETE = 46;
constexpr Word VK_OEM_7 = 222;  // the apostrophe / quote key

// Modifier keys held during a key event.
using TShiftState = std::uint8_t;
constexpr TShiftState ssShift = 1U;
constexpr TShiftState ssAlt = 2U;
constexpr TShiftState ssCtrl = 4U;

// Called by the event loop for every key event: the virtual-key code of an SDL key code
// (SDL_Keycode), or 0 for a key that has none, which is then not delivered. Only the four
// arrow keys give 37 to 40, although SDL's codes for '%', '&', '\'' and '(' are those numbers.
Word VirtualKeyFromSdlKey(std::int32_t SdlKey);

// Called by the event loop: the shift state of an SDL modifier mask (SDL_Keymod).
TShiftState ShiftStateFromSdlMod(std::uint16_t SdlMod);
