// Closing an X window from outside the game, as a window manager does when its close button is
// pressed: the WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. Shared by the programs
// that drive the real game (x11_close_window, the window tests, bench/measure_game).
#pragma once

#include <X11/Xlib.h>

// Queues the message to Target on Server; the caller flushes or syncs. The atoms come from
// Xlib's cache after the first call.
inline void SendWmDeleteWindow(Display& Server, Window Target) {
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = Target;
  Event.xclient.message_type = XInternAtom(&Server, "WM_PROTOCOLS", False);
  Event.xclient.format = 32;
  Event.xclient.data.l[0] = static_cast<long>(XInternAtom(&Server, "WM_DELETE_WINDOW", False));
  Event.xclient.data.l[1] = CurrentTime;
  XSendEvent(&Server, Target, False, NoEventMask, &Event);
}
