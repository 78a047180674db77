// The keys that switch full screen: F11, and Enter with Alt; a held key's repeats switch
// nothing, nor does Enter alone.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "application/full_screen.h"

namespace {

// One key press and the answer expected for it. Name also ends the test's own name, so it must be
// unique and hold only letters, digits and underscores.
struct TKeyCase {
  const char* Name;
  SDL_Keycode Code;
  Uint16 Modifiers;
  Uint8 Repeat;
  bool Switches;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const TKeyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FullScreenKeys : public testing::TestWithParam<TKeyCase> {};

TEST_P(FullScreenKeys, SwitchOnlyOnTheirFirstPress) {
  const TKeyCase& Case = GetParam();
  // Zeroed first, so the fields not set below are the same for every row.
  SDL_KeyboardEvent Key{};
  Key.type = SDL_KEYDOWN;
  Key.state = SDL_PRESSED;
  Key.repeat = Case.Repeat;
  Key.keysym.sym = Case.Code;
  Key.keysym.mod = Case.Modifiers;
  EXPECT_EQ(IsFullScreenKey(Key), Case.Switches);
}

// SDL gives the left and right Alt separate modifier bits, so each has its own row and must work
// alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, FullScreenKeys,
    testing::Values(TKeyCase{"F11", SDLK_F11, KMOD_NONE, 0, true},
                    TKeyCase{"F11Repeated", SDLK_F11, KMOD_NONE, 1, false},
                    TKeyCase{"LeftAltEnter", SDLK_RETURN, KMOD_LALT, 0, true},
                    TKeyCase{"RightAltEnter", SDLK_RETURN, KMOD_RALT, 0, true},
                    TKeyCase{"AltKeypadEnter", SDLK_KP_ENTER, KMOD_LALT, 0, true},
                    TKeyCase{"AltEnterRepeated", SDLK_RETURN, KMOD_LALT, 1, false},
                    TKeyCase{"EnterAlone", SDLK_RETURN, KMOD_NONE, 0, false},
                    TKeyCase{"CtrlEnter", SDLK_RETURN, KMOD_LCTRL, 0, false},
                    TKeyCase{"F10", SDLK_F10, KMOD_NONE, 0, false},
                    TKeyCase{"AltLeftArrow", SDLK_LEFT, KMOD_LALT, 0, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
