// Waiting for the next event: the one place where Linux (the display connection's socket),
// Windows (SDL's own wait) and the web page (the browser's timers) differ.
#pragma once

#include <SDL.h>

#include "input/input_devices.h"

// Called by the event loop: waits until an event is there (returns 1, the event taken from
// the queue into Event) or Timeout milliseconds have passed (returns 0); a negative Timeout
// waits for an event without limit. Returns 0 early when a signal interrupts the wait, so that
// the loop can look at the stop signals. Sleeps while it waits; reads Devices when it wakes,
// when they are due (TInputDevices::ReadWhenDue). Window (borrowed; nullptr: none) is one of
// the application's windows, whose connection to the display the wait may watch itself.
int WaitForEvent(SDL_Event& Event, int Timeout, TInputDevices& Devices, SDL_Window* Window);
