#include "input/stick_direction.h"

#include <cstdlib>

namespace {

// How far the stick is pushed towards Arrow (negative: away from it).
std::int32_t Towards(TArrow Arrow, std::int32_t X, std::int32_t Y) {
  switch (Arrow) {
    case TArrow::Left:
      return -X;
    case TArrow::Right:
      return X;
    case TArrow::Up:
      return -Y;
    case TArrow::Down:
      return Y;
  }
  return 0;
}

}  // namespace

std::optional<TArrow> StickDirection(std::int32_t X, std::int32_t Y, std::optional<TArrow> Held,
                                     const TStickThresholds& Thresholds) {
  // The stronger axis's arrow; on a tie the horizontal one, the game's usual direction.
  const bool Horizontal = std::abs(X) >= std::abs(Y);
  const TArrow Strongest =
      Horizontal ? (X < 0 ? TArrow::Left : TArrow::Right) : (Y < 0 ? TArrow::Up : TArrow::Down);
  const std::int32_t Strength = Towards(Strongest, X, Y);
  if (Held) {
    const std::int32_t Kept = Towards(*Held, X, Y);
    if (Kept >= Thresholds.Release) {
      const bool Overtaken = Strongest != *Held && Strength >= Thresholds.Press &&
                             Strength - Kept >= Thresholds.Switch;
      return Overtaken ? Strongest : *Held;
    }
  }
  if (Strength >= Thresholds.Press) {
    return Strongest;
  }
  return std::nullopt;
}
