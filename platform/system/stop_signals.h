// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP: a logout, Ctrl+C, a closed
// terminal): they end it as closing its window does, within half a second however it is held
// up. Only the entry and the application use this.
#pragma once

// Called by the entry first of all, before it does anything else (and by
// Application.Initialize, where it then does nothing): from then on a stop signal asks the
// event loop to end (StopAsked), and SIGPIPE is ignored, so that writing to a pipe whose reader
// has gone fails instead of killing the program. Stop signals held back (blocked) when the
// program was started are let through; one ignored then (nohup, a job a script puts in the
// background) stays ignored. Where there are no such signals (Windows, the web) it does
// nothing.
void CatchStopSignals();

// Called by the event loop between events: whether a stop signal came since CatchStopSignals.
// The loop's waits end within one timer interval of it.
bool StopAsked();

// How long after the first stop signal the process ends from outside whatever call holds it
// (a display that does not answer, a library that spins), when it has not ended by itself:
// with the exit code set by EndStoppedWith, and without any teardown.
constexpr int StopBoundMilliseconds = 500;

// Called by the application when the exit code it heads for changes (0 from the start, as
// closing the window; 1 once an error is being shown): a stop signal that cannot end the
// program in order within StopBoundMilliseconds ends it with this code.
void EndStoppedWith(int ExitCode);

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
