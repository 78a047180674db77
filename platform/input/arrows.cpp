#include "input/arrows.h"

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
