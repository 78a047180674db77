// Which arrow a stick (or any pair of axes) points at: a dead zone so that a stick at rest, or
// drifting, gives none; hysteresis so that a stick held at a threshold gives no chatter; and
// one arrow at a time, the stronger axis's, as one arrow is all the game steers by.
#pragma once

#include <cstdint>
#include <optional>

#include "input/arrows.h"

// The thresholds, in SDL's axis units (-32768 ... 32767; positive is right and down).
struct TStickThresholds {
  // An arrow is taken when its axis is pushed at least this far (40 %).
  std::int32_t Press = 13107;
  // A taken arrow is kept until its axis falls below this (30 %).
  std::int32_t Release = 9830;
  // A taken arrow gives way to the other axis only when that one is stronger by this (10 %).
  std::int32_t Switch = 3277;
};

// Called by the game controllers for every move of a stick: the arrow a stick at (X, Y) gives
// now, when it gave Held before (none: no arrow). Pure: the caller keeps Held.
std::optional<TArrow> StickDirection(std::int32_t X, std::int32_t Y, std::optional<TArrow> Held,
                                     const TStickThresholds& Thresholds = {});
