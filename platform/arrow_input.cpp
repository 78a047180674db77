/*
 * Translates key codes to arrows and hands arrows to a form's key handlers.
 */
#include "arrow_input.h"

std::optional<TArrow> ArrowOfKey(Word Key) {
  switch (Key) {
    case VK_LEFT:
      return TArrow::Left;
    case VK_UP:
      return TArrow::Up;
    case VK_RIGHT:
      return TArrow::Right;
    case VK_DOWN:
      return TArrow::Down;
    default:
      return std::nullopt;
  }
}

void SendArrow(TForm& Form, TArrow Arrow, bool Pressed, TShiftState Shift) {
  // A variable of its own, since the handlers take the key by reference and may change it.
  Word Key = static_cast<Word>(Arrow);
  if (Pressed) {
    Form.DoKeyDown(Key, Shift);
  } else {
    Form.DoKeyUp(Key, Shift);
  }
}
