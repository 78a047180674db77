// Linked into the game's program alone (fimbo_stop_signals_at_start): the stop signals are
// caught before any library's initialisation runs, the first thing the program's own code
// does. (Before that, the dynamic loader maps the libraries, which no code of the program can
// run during.)
#include "system/stop_signals.h"

namespace {

// The executable's pre-initialisation functions run before those of its shared libraries.
[[maybe_unused]] __attribute__((section(".preinit_array"),
                                used)) void (*const CatchAtStart)() = CatchStopSignals;

}  // namespace
