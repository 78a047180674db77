// The web: the controllers wait for the page's first gamepadconnected.
#include <emscripten/html5.h>

#include "input/controller_start.h"

namespace {

// Set by the browser's event, read by the event wait: both on the page's one thread.
bool Announced = false;

EM_BOOL OnGamepadConnected(int /*EventType*/, const EmscriptenGamepadEvent* /*Event*/,
                           void* /*UserData*/) {
  Announced = true;
  return EM_FALSE;
}

}  // namespace

void WatchForControllers() {
  static_cast<void>(
      emscripten_set_gamepadconnected_callback(nullptr, EM_FALSE, OnGamepadConnected));
}

void StopWatchingForControllers() {
  static_cast<void>(emscripten_set_gamepadconnected_callback(nullptr, EM_FALSE, nullptr));
}

bool ControllersMayStart(std::uint64_t /*Now*/) { return Announced; }
