// The application's connection to the display, where it differs per window system: which
// driver SDL tries, what the user is told when there is no display, and what happens when the
// connection is lost. Only the application uses this.
#pragma once

#include <string>

// Called by Application.Initialize, before any box or window: from then on a lost connection
// to the display (the server gone, the link broken, the client killed) ends the process at
// once, from inside the failed call, with one line on standard error naming the display and
// exit code 1. Nothing is torn down on that way: a dead connection cannot be closed in order.
void EndProcessOnLostDisplay();

// Called by the application just before SDL's video starts: keeps SDL from trying a window
// system that the environment does not name (its attempt would print errors of its own).
void ChooseVideoDriver();

// Whether the user asked for a video driver by name (SDL_VIDEODRIVER set and not empty).
bool VideoDriverAskedFor();

// Called by the application when no window can be opened: why, for the user, naming the
// display it could not reach when one is set.
std::string NoDisplayReason();
