#include "input/keys.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

#include <array>
#include <utility>

#include "input/arrows.h"

namespace {

// Keys whose virtual-key code is not their character, the arrows apart (their table is
// input/arrows.h). Every SDL key code that appears neither here, nor there, nor among the
// letters and digits below has no virtual-key code.
constexpr std::array<std::pair<SDL_Keycode, Word>, 49> NamedKeys{{
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},  {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},   {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},  {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},      {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, 19},          {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, VK_ESCAPE},  {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},   {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},        {SDLK_HOME, VK_HOME},
    {SDLK_PRINTSCREEN, 44},    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},  {SDLK_KP_0, 96},
    {SDLK_KP_1, 97},           {SDLK_KP_2, 98},
    {SDLK_KP_3, 99},           {SDLK_KP_4, 100},
    {SDLK_KP_5, 101},          {SDLK_KP_6, 102},
    {SDLK_KP_7, 103},          {SDLK_KP_8, 104},
    {SDLK_KP_9, 105},          {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},       {SDLK_KP_MINUS, 109},
    {SDLK_KP_PERIOD, 110},     {SDLK_KP_DIVIDE, 111},
    {SDLK_NUMLOCKCLEAR, 144},  {SDLK_SCROLLLOCK, 145},
    {SDLK_SEMICOLON, 186},     {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},         {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},        {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},     {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},     {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, VK_OEM_7},
}};

}  // namespace

Word VirtualKeyFromSdlKey(std::int32_t SdlKey) {
  for (const TArrowRow& Row : Arrows) {
    if (Row.SdlKey == SdlKey) {
      return Row.Key;
    }
  }
  // Letters and digits are their upper-case character, as the layout in use names them.
  if (SdlKey >= SDLK_a && SdlKey <= SDLK_z) {
    return static_cast<Word>('A' + (SdlKey - SDLK_a));
  }
  if (SdlKey >= SDLK_0 && SdlKey <= SDLK_9) {
    return static_cast<Word>(SdlKey);
  }
  // F1 ... F12 run consecutively in both numberings.
  if (SdlKey >= SDLK_F1 && SdlKey <= SDLK_F12) {
    return static_cast<Word>(112 + (SdlKey - SDLK_F1));
  }
  for (const auto& [Key, VirtualKey] : NamedKeys) {
    if (Key == SdlKey) {
      return VirtualKey;
    }
  }
  return 0;
}

TShiftState ShiftStateFromSdlMod(std::uint16_t SdlMod) {
  TShiftState State = 0;
  if ((SdlMod & KMOD_SHIFT) != 0) {
    State |= ssShift;
  }
  if ((SdlMod & KMOD_ALT) != 0) {
    State |= ssAlt;
  }
  if ((SdlMod & KMOD_CTRL) != 0) {
    State |= ssCtrl;
  }
  return State;
}
