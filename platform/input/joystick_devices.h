// Linux: whether a joystick or game controller is plugged in, told from the files udev keeps,
// without starting SDL's joysticks (which loads libudev and SDL's mapping database).
#pragma once

enum class TJoystickLook {
  None,        // no input device is a joystick (or there are no input devices at all)
  Plugged,     // an input device is one
  Unfinished,  // an input device has no record yet: udev is still setting it up
  CannotTell,  // no udev records to tell by (no udev running): SDL must look itself
};

// Called by the controllers' start (controller_start_linux.cpp) and by tests with the
// system's folders, "/dev/input" and "/run/udev/data": looks at each event device in
// InputFolder (event0, event1, ...) and its record in UdevDataFolder (c13:64 for the character
// device 13:64), which names a joystick as udev's rules found it, by the line
// "E:ID_INPUT_JOYSTICK=1" (what SDL's own udev look goes by).
TJoystickLook LookForJoysticks(const char* InputFolder, const char* UdevDataFolder);
