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
void EndProcessOnLostDisplay();

// Called by Application.Initialize, before SDL's video starts: keeps a BadWindow that SDL's
// wake-up of its event wait can meet while a window closes from ending the program (every
// other protocol error is Xlib's as before).
void IgnoreClosingWindowsBadWindow();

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

// Held by the application from its connecting to the display to the end of its Terminate, so
// that a wait on a display that does not answer (a stalled ssh -X, a frozen server) is never a
// silent one. Expect says how long the program may now be away from the event loop; when it
// is not back (the next Expect or Relax) within that and DisplayPatienceMilliseconds more
// (up to a second later: the timer is not set again on every tick), one line on standard error
// says that the display does not answer and that the game still waits, for a stalled link may
// yet come back; a stop signal ends it (stop_signals.h).
class TDisplayPatience {
 public:
  TDisplayPatience();
  TDisplayPatience(const TDisplayPatience&) = delete;
  TDisplayPatience& operator=(const TDisplayPatience&) = delete;
  ~TDisplayPatience();

  // From now on, back within Milliseconds (>= 0) and the patience.
  void Expect(int Milliseconds);
  // No bound from now on: a box is up, or the event loop waits without a deadline.
  void Relax();

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

constexpr int DisplayPatienceMilliseconds = 5000;

// Called by the application just before SDL's video starts: keeps SDL from trying a window
// system that the environment does not name (its attempt would print errors of its own).
void ChooseVideoDriver();

// Whether the user asked for a video driver by name (SDL_VIDEODRIVER set and not empty).
bool VideoDriverAskedFor();

// Called by the application when no window can be opened, with SDL's own reason (or ""):
// why, for the user. SDL's reason when a video driver was asked for by name, or when SDL
// reached the display and refused it (no output switched on, say); that the program's file
// descriptors ran out, when they did; else naming the display it could not reach when one is
// set.
std::string NoDisplayReason(const std::string& SdlReason);

// Called by the application when SDL gives a new window no pixel format it can draw on, with
// SDL's reason: why, for the user, naming the screen's depth where the window system says it.
std::string UndrawableScreenReason(SDL_Window& Window, const std::string& SdlReason);

// Called by the application before a window enters full screen: whether the window system
// makes a window full screen when asked (SDL's full-screen mode). Not so on X11 without a
// window manager that does it: the application then covers the screen with the window itself.
bool WindowSystemMakesFullScreen(SDL_Window& Window);
