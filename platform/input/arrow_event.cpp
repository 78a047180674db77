#include "input/arrow_event.h"

#include <SDL.h>

namespace {

// The event type of queued arrows: registered with SDL the first time it is needed (SDL's
// user events are numbered per process).
Uint32 ArrowEventType() {
  static const Uint32 Type = SDL_RegisterEvents(1);
  return Type;
}

// The event's code: the arrow's place in the table, and this bit when it is pressed.
constexpr Sint32 PressedBit = 0x100;

}  // namespace

void QueueArrow(TArrow Arrow, bool Pressed) {
  const Uint32 Type = ArrowEventType();
  if (Type == static_cast<Uint32>(-1)) {
    return;
  }
  SDL_Event Event{};
  Event.type = Type;
  Event.user.code = static_cast<Sint32>(Arrow) | (Pressed ? PressedBit : 0);
  static_cast<void>(SDL_PushEvent(&Event));
}

std::optional<TArrowChange> ArrowOfEvent(const SDL_Event& Event) {
  if (Event.type != ArrowEventType()) {
    return std::nullopt;
  }
  for (const TArrowRow& Row : Arrows) {
    if (static_cast<Sint32>(Row.Arrow) == (Event.user.code & ~PressedBit)) {
      return TArrowChange{Row.Arrow, (Event.user.code & PressedBit) != 0};
    }
  }
  return std::nullopt;
}
