// The game's own process, told apart from the child processes SDL forks to show its boxes on
// X11 (which inherit the game's handlers). Linux only.
#pragma once

#include <sys/types.h>

// Called first by whatever sets up the process's handlers (the stop signals, the display's
// error handlers): remembers the calling process as the game's. Later calls keep the first.
void RememberGameProcess();

// The game's process id (0 before RememberGameProcess). Async-signal-safe.
pid_t GameProcess();
