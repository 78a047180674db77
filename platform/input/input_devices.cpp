/*
 * Delays the controllers' start until it is allowed, then merges their arrows with the queued ones
 * into one sink. Open comes first, ReadWhenDue then fills the queue that Handle's events come
 * from.
 */
#include "input/input_devices.h"

#include <SDL_timer.h>

#include "input/arrow_event.h"
#include "input/controller_start.h"

void TInputDevices::Open() {
  WatchForControllers();
  if (ControllersMayStart(SDL_GetTicks64())) {
    static_cast<void>(Controllers.Open());
  } else {
    FStartPending = true;
  }
}

void TInputDevices::StartControllers() {
  // Cleared whatever Open returns, so ReadWhenDue does not retry a failed start.
  FStartPending = false;
  static_cast<void>(Controllers.Open());
}

void TInputDevices::Close() {
  Controllers.Close();
  FStartPending = false;
  StopWatchingForControllers();
}

bool TInputDevices::ReadWhenDue() {
  const Uint64 Now = SDL_GetTicks64();
  if (FStartPending && ControllersMayStart(Now)) {
    StartControllers();
  }
  return Controllers.ReadDevicesWhenDue(Now);
}

void TInputDevices::Handle(const SDL_Event& Event, const TArrowSink& Send) {
  if (const std::optional<TArrowChange> Change = ArrowOfEvent(Event)) {
    Send(Change->Arrow, Change->Pressed);
    return;
  }
  Controllers.Handle(Event, Send);
}
