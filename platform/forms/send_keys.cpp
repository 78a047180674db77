/*
 * Passes key presses and releases to a form; arrows are first turned into keys through their table
 * row.
 */
#include "forms/send_keys.h"

void SendKey(TForm& Form, Word Key, bool Pressed, TShiftState Shift) {
  if (Pressed) {
    Form.DoKeyDown(Key, Shift);
  } else {
    Form.DoKeyUp(Key, Shift);
  }
}

void SendArrow(TForm& Form, TArrow Arrow, bool Pressed, TShiftState Shift) {
  SendKey(Form, RowOf(Arrow).Key, Pressed, Shift);
}
