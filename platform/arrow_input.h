// The one path of the four arrows into the game: the keyboard, the web page's touch pad and the
// game controllers all end here, so the game's key handlers see one input whatever the device.
#pragma once

#include <optional>

#include "forms.h"
#include "keys.h"

// The arrows, by the virtual-key codes the game's key handlers receive for them.
enum class TArrow : Word { Left = VK_LEFT, Up = VK_UP, Right = VK_RIGHT, Down = VK_DOWN };

// Called by the event loop for a key of the keyboard: the arrow the virtual-key code Key is,
// or none for any other key.
std::optional<TArrow> ArrowOfKey(Word Key);

// Called by the event loop for every arrow pressed (Pressed) or let go, from any device: Form
// gets it as its OnKeyDown or OnKeyUp with the arrow's virtual-key code (37 to 40) and Shift.
void SendArrow(TForm& Form, TArrow Arrow, bool Pressed, TShiftState Shift = 0);
