// An arrow as an event of SDL's queue, for a device that has no SDL events of its own (the web
// page's touch pad): it waits in the queue in its order among the keys, and the event loop
// hands it to the one arrow path as the game controllers' arrows are.
#pragma once

#include <SDL_events.h>

#include <optional>

#include "input/arrows.h"

struct TArrowChange {
  TArrow Arrow;
  bool Pressed;
};

// Called by a device: queues Arrow pressed (Pressed) or let go. Does nothing when SDL's
// events are not running or its queue is full: a press nobody can receive is dropped.
void QueueArrow(TArrow Arrow, bool Pressed);

// Called by the event loop for every event: the arrow change that QueueArrow queued as Event,
// or none for any other event.
std::optional<TArrowChange> ArrowOfEvent(const SDL_Event& Event);
