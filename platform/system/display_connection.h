// The application's connection to the display, where it differs per window system: which
// driver SDL tries, what the user is told when there is no display, and what happens when the
// connection is lost. Only the application uses this.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

// Called by Application.Initialize, before any box or window: from then on a lost connection
// to the display (the server gone, the link broken, the client killed) ends the process at
// once, from inside the failed call, with one line on standard error naming the display and
// exit code 1. Nothing is torn down on that way: a dead connection cannot be closed in order.
// Also keeps a BadWindow that SDL's wake-up of its event wait can meet while a window closes
// from ending the program (every other protocol error is Xlib's as before).
void EndProcessOnLostDisplay();

// Called by the application when SDL's video has started (true) and when it has ended
// (false): while the game holds a connection of its own, a lost one is said by the game, not
// by the child process in which SDL shows a box.
void SetGameConnected(bool Connected);

// Held by the application while a modal box is up, whose own loop never reads the game's
// connection: a connection of Window's (nullptr: none) lost meanwhile (the server gone, the
// game's client killed) ends the process as EndProcessOnLostDisplay says, and SDL's box with
// it. Watches from a thread of its own, which it ends and joins when it goes.
class TDisplayWatch {
 public:
  explicit TDisplayWatch(SDL_Window* Window);
  TDisplayWatch(const TDisplayWatch&) = delete;
  TDisplayWatch& operator=(const TDisplayWatch&) = delete;
  ~TDisplayWatch();

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// Called by the application just before SDL's video starts: keeps SDL from trying a window
// system that the environment does not name (its attempt would print errors of its own).
void ChooseVideoDriver();

// Whether the user asked for a video driver by name (SDL_VIDEODRIVER set and not empty).
bool VideoDriverAskedFor();

// Called by the application when no window can be opened: why, for the user, naming the
// display it could not reach when one is set.
std::string NoDisplayReason();
