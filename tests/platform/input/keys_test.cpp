/*
 * Holds the translation of SDL key codes, modifier masks and keyboard events to fixed
 * expectations, calling plain functions without a window or an event loop. The arrow table serves
 * twice: as the expected result for the four arrows, and as the list of exemptions when a sweep
 * over SDL's other keys looks for arrow codes. Key codes and modifiers are first checked apart,
 * then together through KeyOfEvent, which yields no value for a key that translates to 0. The
 * tests share constants only, so they can run in any order.
 */
#include "input/keys.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "input/key_event.h"

namespace {

constexpr std::array<std::pair<SDL_Keycode, Word>, 4> Arrows{{
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
}};

// Asks about the SDL key that goes in, while IsArrowCode asks about the code that comes out; the
// sweep below needs both.
bool IsArrow(SDL_Keycode Key) {
  for (const auto& [Arrow, VirtualKey] : Arrows) {
    if (Arrow == Key) {
      return true;
    }
  }
  return false;
}

// A range is enough because the four codes are consecutive: left 37, up 38, right 39, down 40.
bool IsArrowCode(Word VirtualKey) { return VirtualKey >= VK_LEFT && VirtualKey <= VK_DOWN; }

TEST(VirtualKeyFromSdlKey, ArrowsGiveTheirVirtualKeys) {
  for (const auto& [Key, VirtualKey] : Arrows) {
    EXPECT_EQ(VirtualKeyFromSdlKey(Key), VirtualKey) << SDL_GetKeyName(Key);
  }
}

// The game moves its figure on 37 to 40 alone, so any other key giving one of those would
// steer it. SDL's character codes '%', '&', '\'' and '(' are exactly 37 to 40.
TEST(VirtualKeyFromSdlKey, NoOtherKeyGivesAnArrowCode) {
  std::vector<SDL_Keycode> Keys;
  // SDL numbers character keys by their character, so this range takes in all of ASCII, also
  // values no key has.
  for (SDL_Keycode Character = 0; Character <= 0x7F; ++Character) {
    Keys.push_back(Character);
  }
  // Keys without a character carry their scancode plus a marker bit: the left arrow, scancode 80,
  // is 0x40000050. The real arrows are therefore in this list too and have to be skipped below.
  for (int Scancode = 0; Scancode < SDL_NUM_SCANCODES; ++Scancode) {
    Keys.push_back(SDL_SCANCODE_TO_KEYCODE(Scancode));
  }
  for (const SDL_Keycode Key : Keys) {
    if (!IsArrow(Key)) {
      EXPECT_FALSE(IsArrowCode(VirtualKeyFromSdlKey(Key)))
          << "SDL key 0x" << std::hex << Key << " gives " << std::dec << VirtualKeyFromSdlKey(Key);
    }
  }
}

TEST(VirtualKeyFromSdlKey, CharactersThatShareTheArrowsNumbersAreNotArrows) {
  // The test rests on these numbers being the arrows' own, so the compiler checks them first.
  static_assert(SDLK_PERCENT == 37 && SDLK_AMPERSAND == 38 && SDLK_QUOTE == 39 &&
                SDLK_LEFTPAREN == 40);
  EXPECT_EQ(VirtualKeyFromSdlKey(SDLK_PERCENT), 0);
  EXPECT_EQ(VirtualKeyFromSdlKey(SDLK_AMPERSAND), 0);
  // Passed through unchanged, the quote's 39 would be the right arrow; it has a virtual key of its
  // own instead of 0.
  EXPECT_EQ(VirtualKeyFromSdlKey(SDLK_QUOTE), VK_OEM_7);
  EXPECT_EQ(VirtualKeyFromSdlKey(SDLK_LEFTPAREN), 0);
}

TEST(VirtualKeyFromSdlKey, LettersAndDigitsGiveTheirUpperCaseCharacter) {
  // SDL's letters are lower case and virtual keys upper case: SDLK_c is 99 and must give 'A' + 2,
  // which is 67.
  for (SDL_Keycode Key = SDLK_a; Key <= SDLK_z; ++Key) {
    EXPECT_EQ(VirtualKeyFromSdlKey(Key), 'A' + (Key - SDLK_a)) << SDL_GetKeyName(Key);
  }
  for (SDL_Keycode Key = SDLK_0; Key <= SDLK_9; ++Key) {
    EXPECT_EQ(VirtualKeyFromSdlKey(Key), Key) << SDL_GetKeyName(Key);
  }
}

TEST(VirtualKeyFromSdlKey, NamedKeysGiveTheirVirtualKeys) {
  // Several SDL keys may share one code: both Enter keys give VK_RETURN, and a left or right
  // modifier gives the code without a side. The function keys count up from F1, so F12 is 112 + 11
  // = 123. Keypad 4 gives 100, not the left arrow's code.
  constexpr auto Cases = std::to_array<std::pair<SDL_Keycode, Word>>({
      {SDLK_ESCAPE, VK_ESCAPE},
      {SDLK_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, VK_RETURN},
      {SDLK_SPACE, VK_SPACE},
      {SDLK_BACKSPACE, VK_BACK},
      {SDLK_TAB, VK_TAB},
      {SDLK_LSHIFT, VK_SHIFT},
      {SDLK_RCTRL, VK_CONTROL},
      {SDLK_LALT, VK_MENU},
      {SDLK_HOME, VK_HOME},
      {SDLK_DELETE, VK_DELETE},
      {SDLK_F1, 112},
      {SDLK_F12, 123},
      {SDLK_KP_4, 100},
  });
  for (const auto& [Key, VirtualKey] : Cases) {
    EXPECT_EQ(VirtualKeyFromSdlKey(Key), VirtualKey) << SDL_GetKeyName(Key);
  }
}

TEST(VirtualKeyFromSdlKey, KeysWithoutAVirtualKeyGiveZero) {
  // The extremes guard any lookup by scancode: -1 and the maximum have the marker bit set with a
  // remainder far beyond SDL_NUM_SCANCODES, the minimum is negative without that bit, and the last
  // entry is the highest scancode in range.
  constexpr auto Cases = std::to_array<SDL_Keycode>({
      SDLK_UNKNOWN,
      -1,
      std::numeric_limits<SDL_Keycode>::min(),
      std::numeric_limits<SDL_Keycode>::max(),
      SDLK_AUDIOPLAY,
      SDLK_SCANCODE_MASK | (SDL_NUM_SCANCODES - 1),
  });
  for (const SDL_Keycode Key : Cases) {
    EXPECT_EQ(VirtualKeyFromSdlKey(Key), 0) << "SDL key 0x" << std::hex << Key;
  }
}

TEST(ShiftStateFromSdlMod, EitherSideOfAModifierCounts) {
  struct TCase {
    std::uint16_t Mod;
    TShiftState Expected;
  };
  // Masks with several bits must give the union of their states, and bits that count for nothing
  // must not hide one that does, as in Caps Lock with left Alt.
  constexpr auto Cases = std::to_array<TCase>({
      {KMOD_NONE, 0},
      {KMOD_LSHIFT, ssShift},
      {KMOD_RSHIFT, ssShift},
      {KMOD_LCTRL, ssCtrl},
      {KMOD_RCTRL, ssCtrl},
      {KMOD_LALT, ssAlt},
      {KMOD_RALT, ssAlt},
      {KMOD_LSHIFT | KMOD_RCTRL, ssShift | ssCtrl},
      {KMOD_SHIFT | KMOD_CTRL | KMOD_ALT, ssShift | ssCtrl | ssAlt},
      // Locks and the GUI key are no shift state.
      {KMOD_NUM | KMOD_CAPS | KMOD_GUI | KMOD_MODE, 0},
      {KMOD_CAPS | KMOD_LALT, ssAlt},
  });
  for (const TCase& Case : Cases) {
    EXPECT_EQ(ShiftStateFromSdlMod(Case.Mod), Case.Expected) << "mod 0x" << std::hex << Case.Mod;
  }
}

// A key event as the event loop hands it on: pressed on SDL_KEYDOWN, let go on SDL_KEYUP, with
// the modifiers held; a key without a virtual-key code is not handed on.
TEST(KeyOfEvent, GivesTheKeyItsPressAndTheModifiers) {
  struct TCase {
    std::uint32_t Type;
    SDL_Keycode Key;
    std::uint16_t Mod;
    std::optional<TKeyChange> Expected;
  };
  // A letter's code stays 'A' with or without Shift, which is reported apart in the state. The
  // rows without a value show that neither a press, a release nor a held modifier makes an
  // untranslated key count.
  const auto Cases = std::to_array<TCase>({
      {SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, TKeyChange{VK_LEFT, true, 0}},
      {SDL_KEYUP, SDLK_LEFT, KMOD_NONE, TKeyChange{VK_LEFT, false, 0}},
      {SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT | KMOD_RCTRL, TKeyChange{'A', true, ssShift | ssCtrl}},
      {SDL_KEYUP, SDLK_ESCAPE, KMOD_LALT, TKeyChange{VK_ESCAPE, false, ssAlt}},
      {SDL_KEYDOWN, SDLK_PERCENT, KMOD_NONE, std::nullopt},
      {SDL_KEYUP, SDLK_F13, KMOD_LSHIFT, std::nullopt},
  });
  for (const TCase& Case : Cases) {
    SDL_KeyboardEvent Event{};
    Event.type = Case.Type;
    // SDL tells press from release in both the type and the state, so the two are kept in
    // agreement here.
    Event.state = Case.Type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    Event.keysym.sym = Case.Key;
    Event.keysym.mod = Case.Mod;
    const std::optional<TKeyChange> Change = KeyOfEvent(Event);
    // Stops the test on a mismatch, so that wherever Change has a value below, Case.Expected has
    // one to compare with.
    ASSERT_EQ(Change.has_value(), Case.Expected.has_value()) << SDL_GetKeyName(Case.Key);
    if (Change) {
      EXPECT_EQ(Change->Key, Case.Expected->Key) << SDL_GetKeyName(Case.Key);
      EXPECT_EQ(Change->Pressed, Case.Expected->Pressed) << SDL_GetKeyName(Case.Key);
      EXPECT_EQ(Change->Shift, Case.Expected->Shift) << SDL_GetKeyName(Case.Key);
    }
  }
}

}  // namespace
