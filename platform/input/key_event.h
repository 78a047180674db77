// A key of SDL's keyboard events as a form receives it: its virtual-key code, pressed or let
// go, and the modifiers held.
#pragma once

#include <SDL_events.h>

#include <optional>

#include "input/keys.h"

struct TKeyChange {
  Word Key;
  bool Pressed;
  TShiftState Shift;
};

// Called by the event loop for every SDL_KEYDOWN and SDL_KEYUP: the key as the game's key
// handlers receive it, or none for a key without a virtual-key code (VirtualKeyFromSdlKey),
// which is then not delivered.
std::optional<TKeyChange> KeyOfEvent(const SDL_KeyboardEvent& Event);
