#include "application/event_wait.h"

#include "input/game_controller.h"

int WaitForEvent(SDL_Event& Event, int Timeout) {
  const int Got = SDL_WaitEventTimeout(&Event, Timeout);
  // The game controllers as they are now, before the events are handled and the timers fire.
  TGameControllers::ReadDevices();
  return Got != 0 ? 1 : SDL_PollEvent(&Event);
}
