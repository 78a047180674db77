// Waiting for the next event on Linux. On X11 the wait sleeps on the display connection's
// socket itself, until the server has written something or the timeout has passed, and only
// then has SDL read the connection: SDL's own wait reads it again and again on every wake-up,
// finding nothing. SDL stays the one that reads and writes the connection; the wait only
// looks at its socket. Elsewhere (Wayland, a driver asked for by name) SDL's own wait.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "application/event_wait.h"

// Last: Xlib's own header for its buffer, whose min and max macros would break the C++ library.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

// The X connection SDL keeps for Window, or nullptr when it has none (another video driver).
Display* XConnectionOf(SDL_Window* Window) {
  if (Window == nullptr) {
    return nullptr;
  }
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (SDL_GetWindowWMInfo(Window, &Info) != SDL_TRUE || Info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return Info.info.x11.display;
}

// Has SDL read the window system once and takes its first event, after reading the devices
// when due (before the events are handled and the timers fire).
int ReadAndTake(SDL_Event& Event, int Timeout, TInputDevices& Devices) {
  const int Got = SDL_WaitEventTimeout(&Event, Timeout);
  const bool Read = Devices.ReadWhenDue();
  if (Got != 0) {
    return 1;
  }
  // After a timeout the window system was just asked (the wait reads it last): only what
  // reading the devices queued is left to take, without asking it again.
  return Read && SDL_PeepEvents(&Event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ? 1 : 0;
}

// Whether Xlib holds requests it has not sent yet (read from its buffer, without a system
// call; XFlush would also read the connection).
bool RequestsUnsent(Display* Connection) { return Connection->bufptr != Connection->buffer; }

}  // namespace

int WaitForEvent(SDL_Event& Event, int Timeout, TInputDevices& Devices, SDL_Window* Window) {
  Display* Connection = XConnectionOf(Window);
  if (Connection == nullptr) {
    return ReadAndTake(Event, Timeout, Devices);
  }
  // What SDL's queue or Xlib's holds already is taken before any sleep: the socket would not
  // say that it is there.
  if (SDL_PeepEvents(&Event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    static_cast<void>(Devices.ReadWhenDue());
    return 1;
  }
  if (XEventsQueued(Connection, QueuedAlready) == 0) {
    if (RequestsUnsent(Connection)) {
      XFlush(Connection);  // an answer the wait may be waiting for comes only after the request
    }
    if (Timeout < 0 && XEventsQueued(Connection, QueuedAfterReading) > 0) {
      // Without a deadline nothing would read the connection again: what the library has
      // read already and not handed to Xlib's queue is looked for once before the sleep.
      return ReadAndTake(Event, 0, Devices);
    }
    pollfd Socket{ConnectionNumber(Connection), POLLIN, 0};
    const int Ready = poll(&Socket, 1, Timeout);
    if (Ready < 0) {
      return 0;  // a signal: the event loop looks at the stop signals and waits again
    }
    if (Ready == 0) {
      // The deadline, and nothing to read: the devices alone, when they are due.
      return Devices.ReadWhenDue() &&
                     SDL_PeepEvents(&Event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0
                 ? 1
                 : 0;
    }
  }
  // Something to read (or the server hung up, which SDL's read then finds): SDL reads the
  // connection once.
  return ReadAndTake(Event, 0, Devices);
}
