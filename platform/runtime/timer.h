// The event-loop timer: a component whose OnTimer the application's event loop calls every
// Interval milliseconds, on the GUI thread, between other events.
#pragma once

#include "runtime/classes.h"

class TTimer : public TComponent {
 public:
  // Milliseconds between events; 0 or less means the timer never fires.
  int Interval = 1000;
  // Whether the timer runs. Switching it on starts a fresh interval; switching it off (also from
  // inside OnTimer) stops it before its next event.
  bool Enabled = true;
  TNotifyEvent OnTimer;

  // Called by the event loop when the interval has passed.
  void DoTimer() {
    if (OnTimer) {
      OnTimer(this);
    }
  }
};
