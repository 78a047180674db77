#include "input/input_devices.h"

#include "input/arrow_event.h"

void TInputDevices::Handle(const SDL_Event& Event, const TArrowSink& Send) {
  if (const std::optional<TArrowChange> Change = ArrowOfEvent(Event)) {
    Send(Change->Arrow, Change->Pressed);
    return;
  }
  Controllers.Handle(Event, Send);
}
