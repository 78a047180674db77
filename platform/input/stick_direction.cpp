#include "input/stick_direction.h"

#include <cstdlib>

namespace {

// How far the stick is pushed towards Arrow (negative: away from it).
std::int32_t Towards(TArrow Arrow, std::int32_t X, std::int32_t Y) {
  const TArrowRow& Row = RowOf(Arrow);
  return Row.StickSign * (Row.StickAxis == 0 ? X : Y);
}

}  // namespace

std::optional<TArrow> StickDirection(std::int32_t X, std::int32_t Y, std::optional<TArrow> Held,
                                     const TStickThresholds& Thresholds) {
  // The stronger axis's arrow; on a tie the horizontal one, the game's usual direction.
  const std::uint8_t Axis = std::abs(X) >= std::abs(Y) ? 0 : 1;
  const std::int8_t Sign = (Axis == 0 ? X : Y) < 0 ? -1 : 1;
  TArrow Strongest = TArrow::Left;
  for (const TArrowRow& Row : Arrows) {
    if (Row.StickAxis == Axis && Row.StickSign == Sign) {
      Strongest = Row.Arrow;
    }
  }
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
