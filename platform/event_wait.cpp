/*
 * Waits through SDL's own timed wait and passes its result on.
 */
#include "event_wait.h"

int WaitForEvent(SDL_Event& Event, int Timeout) { return SDL_WaitEventTimeout(&Event, Timeout); }
