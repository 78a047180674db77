// The one path of the four arrows into the game: the keyboard, the web page's touch pad and the
// game controllers all end here, so the game's key handlers see one input whatever the device.
#pragma once

#include "forms/forms.h"
#include "input/arrows.h"

// Called by the event loop for every arrow pressed (Pressed) or let go, from any device: Form
// gets it as its OnKeyDown or OnKeyUp with the arrow's virtual-key code (37 to 40) and Shift.
void SendArrow(TForm& Form, TArrow Arrow, bool Pressed, TShiftState Shift = 0);
