/*
 * Turns an SDL key event into a virtual-key change, or nothing when the code is 0.
 */
#include "input/key_event.h"

std::optional<TKeyChange> KeyOfEvent(const SDL_KeyboardEvent& Event) {
  const Word Key = VirtualKeyFromSdlKey(Event.keysym.sym);
  if (Key == 0) {
    return std::nullopt;
  }
  return TKeyChange{Key, Event.type == SDL_KEYDOWN, ShiftStateFromSdlMod(Event.keysym.mod)};
}
