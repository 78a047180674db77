/*
 * Delivers an arrow to a form as a press or release of its key.
 */
#include "forms/send_arrow.h"

void SendArrow(TForm& Form, TArrow Arrow, bool Pressed, TShiftState Shift) {
  Word Key = static_cast<Word>(Arrow);
  if (Pressed) {
    Form.DoKeyDown(Key, Shift);
  } else {
    Form.DoKeyUp(Key, Shift);
  }
}
