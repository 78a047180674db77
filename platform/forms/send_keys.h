// The one road of keys into a form: the keyboard's keys, and the arrows of every device (the
// web page's touch pad and the game controllers), so the game's key handlers see one input
// whatever the device.
#pragma once

#include "forms/forms.h"
#include "input/arrows.h"

// Called by the event loop for every key of the keyboard pressed (Pressed) or let go: Form
// gets it as its OnKeyDown or OnKeyUp with the virtual-key code Key and Shift.
void SendKey(TForm& Form, Word Key, bool Pressed, TShiftState Shift);

// Called by the event loop for every arrow of a device pressed or let go: Form gets it as the
// key of the arrow's code (37 to 40, from the arrow table), as SendKey delivers it.
void SendArrow(TForm& Form, TArrow Arrow, bool Pressed, TShiftState Shift = 0);
