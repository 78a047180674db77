// Waiting for the next event on Windows: SDL's own wait, which sleeps on the thread's message
// queue.
#include "application/event_wait.h"

int WaitForEvent(SDL_Event& Event, int Timeout, TInputDevices& Devices, SDL_Window* /*Window*/) {
  const int Got = SDL_WaitEventTimeout(&Event, Timeout);
  // The devices as they are now, before the events are handled and the timers fire.
  const bool Read = Devices.ReadWhenDue();
  if (Got != 0) {
    return 1;
  }
  // After a timeout the window system was just asked (the wait pumps its events last): only
  // what reading the devices queued is left to take, without asking it again.
  return Read && SDL_PeepEvents(&Event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ? 1 : 0;
}
