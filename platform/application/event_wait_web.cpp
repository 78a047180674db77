// Waiting for the next event on the web page. SDL's own wait has no way to sleep there and
// polls every millisecond, each poll a wake-up of the page through ASYNCIFY; this one sleeps in
// the browser (emscripten_sleep) until the deadline, at most LongestSleep at a time. Events that
// come meanwhile wait in SDL's queue, in their order: nothing the game does depends on the keys
// before the next timer event, which comes only after them.
#include <emscripten.h>

#include <algorithm>

#include "application/event_wait.h"
#include "input/input_devices.h"

namespace {

// The longest single sleep: a wait without a deadline still looks at the queue this often
// (an SDL_QUIT the page pushes, a window shown again).
constexpr int LongestSleep = 100;

}  // namespace

int WaitForEvent(SDL_Event& Event, int Timeout, TInputDevices& Devices, SDL_Window* /*Window*/) {
  const Uint64 Start = SDL_GetTicks64();
  for (;;) {
    static_cast<void>(Devices.ReadWhenDue());
    if (SDL_PollEvent(&Event) != 0) {
      return 1;
    }
    const Uint64 Passed = SDL_GetTicks64() - Start;
    if (Timeout >= 0 && Passed >= static_cast<Uint64>(Timeout)) {
      return 0;
    }
    const int Left = Timeout < 0 ? LongestSleep : Timeout - static_cast<int>(Passed);
    emscripten_sleep(static_cast<unsigned>(std::min(Left, LongestSleep)));
  }
}
