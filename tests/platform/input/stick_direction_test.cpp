/*
 * Checks how a stick's position and the arrow held before give the next arrow. StickDirection gets
 * the held arrow as an argument, so most cases are single calls with no state between them. The
 * last test feeds each answer back in as the held arrow, as a running stick would. Cases near a
 * limit are computed from the default thresholds, but the others use fixed positions that fit only
 * thresholds in a suitable range.
 */
#include "input/stick_direction.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Arrow = std::optional<TArrow>;
constexpr Arrow None = std::nullopt;

// Arrows are compared by name so that a failure prints words instead of the bytes of an optional.
std::string Name(Arrow Value) {
  if (!Value) {
    return "none";
  }
  switch (*Value) {
    case TArrow::Left:
      return "left";
    case TArrow::Up:
      return "up";
    case TArrow::Right:
      return "right";
    case TArrow::Down:
      return "down";
  }
  return "?";
}

struct TCase {
  const char* What;
  std::int32_t X;
  std::int32_t Y;
  Arrow Held;
  Arrow Expected;
};

// Press is what a new arrow needs, Release what a held one needs to stay, and Switch the lead the
// other axis must have to take over from a held one.
constexpr TStickThresholds Default{};

// One position of the stick at a time, from a given arrow held before.
TEST(StickDirection, GivesTheArrowOfTheStrongerAxisBeyondTheDeadZone) {
  // The press threshold itself already counts. Positions reach -32768, whose magnitude is one more
  // than 32767, so it has no positive counterpart in 16 bits.
  constexpr auto Cases = std::to_array<TCase>({
      {"at rest", 0, 0, None, None},
      {"drifting", 3000, -2500, None, None},
      {"just short of the press", Default.Press - 1, 0, None, None},
      {"at the press", Default.Press, 0, None, TArrow::Right},
      {"full left", -32768, 0, None, TArrow::Left},
      {"full up (negative y)", 0, -32768, None, TArrow::Up},
      {"full down", 0, 32767, None, TArrow::Down},
      {"mostly right, a little down", 20000, 15000, None, TArrow::Right},
      {"mostly up, a little left", -15000, -20000, None, TArrow::Up},
      {"an exact diagonal takes the horizontal", 20000, 20000, None, TArrow::Right},
      {"a weak diagonal stays in the dead zone", 12000, 12000, None, None},
  });
  for (const TCase& Case : Cases) {
    EXPECT_EQ(Name(StickDirection(Case.X, Case.Y, Case.Held)), Name(Case.Expected)) << Case.What;
  }
}

TEST(StickDirection, KeepsAHeldArrowUntilItFallsBelowTheRelease) {
  // The release threshold still holds the arrow; one less lets it go. A push to the opposite side
  // of the same axis turns the arrow at once, without passing through none.
  constexpr auto Cases = std::to_array<TCase>({
      {"between release and press", Default.Release + 100, 0, TArrow::Right, TArrow::Right},
      {"at the release", Default.Release, 0, TArrow::Right, TArrow::Right},
      {"just below the release", Default.Release - 1, 0, TArrow::Right, None},
      {"back at rest", 0, 0, TArrow::Left, None},
      {"pushed the other way", -20000, 0, TArrow::Right, TArrow::Left},
      {"up, weakly, from held up", 0, -(Default.Release + 1), TArrow::Up, TArrow::Up},
  });
  for (const TCase& Case : Cases) {
    EXPECT_EQ(Name(StickDirection(Case.X, Case.Y, Case.Held)), Name(Case.Expected)) << Case.What;
  }
}

TEST(StickDirection, GivesWayToTheOtherAxisOnlyWhenThatIsClearlyStronger) {
  // With right held at 20000, a lead of 1000 on the other axis is too small, while a lead of
  // exactly Switch is enough. Letting go of the held axis doesn't lower the bar for the other one,
  // which still has to reach Press.
  constexpr auto Cases = std::to_array<TCase>({
      {"the other axis a little stronger", 20000, 21000, TArrow::Right, TArrow::Right},
      {"the other axis stronger by the margin", 20000, 20000 + Default.Switch, TArrow::Right,
       TArrow::Down},
      {"the other axis strong, the held one weak", Default.Release, -30000, TArrow::Right,
       TArrow::Up},
      {"the held axis gone, the other below the press", 0, Default.Press - 1, TArrow::Right, None},
  });
  for (const TCase& Case : Cases) {
    EXPECT_EQ(Name(StickDirection(Case.X, Case.Y, Case.Held)), Name(Case.Expected)) << Case.What;
  }
}

// The arrows a stick gives as it passes through the positions (x only), from none held.
std::vector<std::string> Changes(Arrow Held, const std::vector<std::int32_t>& Xs) {
  std::vector<std::string> Seen;
  for (const std::int32_t X : Xs) {
    const Arrow Now = StickDirection(X, 0, Held);
    // Only changes are recorded, and Held moves on with them, so each position is judged against
    // the arrow given before it.
    if (Now != Held) {
      Seen.push_back(Name(Now));
      Held = Now;
    }
  }
  return Seen;
}

// Twenty positions, alternating and starting on the high side: around 100 by 5 gives 105, 95, 105
// and so on.
std::vector<std::int32_t> Trembling(std::int32_t Around, std::int32_t By) {
  std::vector<std::int32_t> Xs(20);
  for (std::size_t I = 0; I < Xs.size(); ++I) {
    Xs[I] = I % 2 == 0 ? Around + By : Around - By;
  }
  return Xs;
}

// A stick trembling around either threshold gives one change, never a chatter of arrows.
TEST(StickDirection, AStickTremblingAtAThresholdDoesNotChatter) {
  // The first position, Press + 500, gives right; Press - 500 must not fall below Release, or the
  // arrow would come and go.
  EXPECT_EQ(Changes(None, Trembling(Default.Press, 500)), std::vector<std::string>{"right"});
  // From held right, Release + 300 keeps the arrow and Release - 300 drops it. The next Release +
  // 300 must stay short of Press, so nothing follows the one "none".
  EXPECT_EQ(Changes(TArrow::Right, Trembling(Default.Release, 300)),
            std::vector<std::string>{"none"});
}

}  // namespace
