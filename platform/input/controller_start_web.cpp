// The web: the controllers wait for the page's first gamepadconnected. A page that listens for
// that event has Chromium poll the gamepads for as long as the listener is there, so the page
// listens only for a while (Window) after the game starts, after the page is shown or focused
// again, and after any key or touch: a player who reaches for a pad then is heard. Once a pad
// was announced, the page listens for good, and later games start their controllers at once.
#include <emscripten.h>

#include "input/controller_start.h"

// NOLINTBEGIN: the JavaScript side, as emscripten declares it.
// clang-format off
EM_JS(void, WatchPageForGamepads, (), {
  // Window: how long the page listens after each of those moments, in milliseconds (the tests
  // shorten it).
  var Window = typeof window['fimboGamepadWindow'] === 'number' ? window['fimboGamepadWindow'] :
    30000;
  var Watch = { listening: false, timer: 0, stopped: false };
  var announced = function () {
    window['fimboGamepadSeen'] = true;
    clearTimeout(Watch.timer);
  };
  var quiet = function () {
    if (Watch.listening && !window['fimboGamepadSeen']) {
      window.removeEventListener('gamepadconnected', announced);
      Watch.listening = false;
    }
  };
  Watch.wake = function () {
    if (Watch.stopped || window['fimboGamepadSeen'] || document.visibilityState === 'hidden') {
      return;
    }
    if (!Watch.listening) {
      window.addEventListener('gamepadconnected', announced);
      Watch.listening = true;
    }
    clearTimeout(Watch.timer);
    Watch.timer = setTimeout(quiet, Window);
  };
  Watch.stop = function () {
    Watch.stopped = true;
    clearTimeout(Watch.timer);
    window.removeEventListener('gamepadconnected', announced);
    Watch.listening = false;
    ['keydown', 'touchstart', 'pointerdown', 'focus'].forEach(function (type) {
      window.removeEventListener(type, Watch.wake, true);
    });
    document.removeEventListener('visibilitychange', Watch.wake);
  };
  ['keydown', 'touchstart', 'pointerdown', 'focus'].forEach(function (type) {
    window.addEventListener(type, Watch.wake, { capture: true, passive: true });
  });
  document.addEventListener('visibilitychange', Watch.wake);
  Module['fimboGamepadWatch'] = Watch;
  Watch.wake();
});

EM_JS(void, StopWatchingPageForGamepads, (), {
  var Watch = Module['fimboGamepadWatch'];
  if (Watch) {
    Watch.stop();
    delete Module['fimboGamepadWatch'];
  }
});

EM_JS(int, PageSawGamepad, (), {
  return window['fimboGamepadSeen'] ? 1 : 0;
});
// clang-format on
// NOLINTEND

void WatchForControllers() { WatchPageForGamepads(); }

void StopWatchingForControllers() { StopWatchingPageForGamepads(); }

bool ControllersMayStart(std::uint64_t /*Now*/) { return PageSawGamepad() != 0; }
