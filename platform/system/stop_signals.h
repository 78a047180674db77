// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP: a logout, Ctrl+C, a closed
// terminal): they end it as closing its window does. Only the application uses this.
#pragma once

// Called by Application.Initialize, once, before any window or box: from then on a stop
// signal asks the event loop to end (StopAsked). Where there are no such signals (Windows, the
// web) it does nothing.
void CatchStopSignals();

// Called by the event loop between events: whether a stop signal came since CatchStopSignals.
// The loop's waits end within one timer interval of it.
bool StopAsked();

// Held by the application while a modal box is up, whose own loop never returns to the event
// loop: a stop signal then ends the process at once with ExitCode, the code that dismissing
// the box leads to (0 after a message, 1 after an error); so does a stop signal that came
// before the box. Nothing is torn down on that way: the process simply ends.
class TStopSignalsEndWith {
 public:
  explicit TStopSignalsEndWith(int ExitCode);
  TStopSignalsEndWith(const TStopSignalsEndWith&) = delete;
  TStopSignalsEndWith& operator=(const TStopSignalsEndWith&) = delete;
  ~TStopSignalsEndWith();
};
