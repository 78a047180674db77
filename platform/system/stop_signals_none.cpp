// Windows and the web: the game gets no stop signals (a GUI program on Windows has no console
// to press Ctrl+C in; the page ends a game with SDL_QUIT).
#include "system/stop_signals.h"

void CatchStopSignals() {}

bool StopAsked() { return false; }

void EndStoppedWith(int /*ExitCode*/) {}

TStopSignalsEndWith::TStopSignalsEndWith(int /*ExitCode*/) {}

TStopSignalsEndWith::~TStopSignalsEndWith() = default;
