// When the game controllers may start. On the web, asking the browser for its gamepads (which
// starting SDL's controllers does) makes it poll them for as long as the page is shown, so they
// start only once the page has been told of a gamepad (gamepadconnected: a browser sends it
// when a pad is first used on the page). On Linux, starting them loads libudev and SDL's mapping
// database (about 0.6 MB resident), so they start once udev's records name an input device a
// joystick (joystick_devices.h), or at once where there are no such records to tell by. On
// Windows they start at once.
#pragma once

#include <cstdint>

// Called once by the input devices when they open: from now on, a gamepad announced counts.
void WatchForControllers();

// Called by the input devices when they close: the watch ends (the page keeps no listener of
// an ended game).
void StopWatchingForControllers();

// Called by the input devices, with SDL's clock in milliseconds (where looking for a joystick
// takes turns, it is by that clock): whether the controllers may start now.
bool ControllersMayStart(std::uint64_t Now);
