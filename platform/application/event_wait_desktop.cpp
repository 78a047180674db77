#include "application/event_wait.h"

#include "input/input_devices.h"

int WaitForEvent(SDL_Event& Event, int Timeout) {
  const int Got = SDL_WaitEventTimeout(&Event, Timeout);
  // The devices as they are now, before the events are handled and the timers fire.
  TInputDevices::Read();
  return Got != 0 ? 1 : SDL_PollEvent(&Event);
}
