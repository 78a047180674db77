// Linux: the controllers start once a joystick is plugged in. Starting SDL's joysticks loads
// libudev and SDL's mapping database, about 0.6 MB resident; until a joystick is there, a look
// is due as often as the started controllers look for a device, so that one plugged in is seen
// within a second, and costs one stat of /dev/input while nothing is added there.
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>

#include "input/controller_start.h"
#include "input/game_controller.h"
#include "input/joystick_devices.h"

namespace {

constexpr const char* InputFolder = "/dev/input";
constexpr const char* UdevDataFolder = "/run/udev/data";
// What the looks have seen so far; read and written by the event wait alone.
struct TWatch {
  bool Watching = false;
  bool Start = false;
  std::optional<std::uint64_t> LastLook;
  // /dev/input's last change when it was last looked through, while nothing was unfinished.
  std::optional<timespec> Looked;
};

TWatch& Watch() {
  static TWatch Watch;
  return Watch;
}

bool SameTime(const timespec& A, const timespec& B) {
  return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
}

// Looks through the devices, unless /dev/input has not changed since the last look through it.
bool JoystickPlugged(TWatch& Seen) {
  struct stat Folder {};
  if (stat(InputFolder, &Folder) != 0) {
    Seen.Looked.reset();
    return false;
  }
  if (Seen.Looked && SameTime(*Seen.Looked, Folder.st_mtim)) {
    return false;
  }
  const TJoystickLook Look = LookForJoysticks(InputFolder, UdevDataFolder);
  if (Look == TJoystickLook::Unfinished) {
    Seen.Looked.reset();
  } else {
    Seen.Looked = Folder.st_mtim;
  }
  return Look == TJoystickLook::Plugged || Look == TJoystickLook::CannotTell;
}

}  // namespace

void WatchForControllers() {
  Watch() = TWatch{};
  Watch().Watching = true;
}

void StopWatchingForControllers() { Watch() = TWatch{}; }

bool ControllersMayStart(std::uint64_t Now) {
  TWatch& Seen = Watch();
  if (Seen.Start || !Seen.Watching) {
    return Seen.Start;
  }
  if (Seen.LastLook && Now - *Seen.LastLook < TGameControllers::LookForDevicesEvery) {
    return false;
  }
  Seen.LastLook = Now;
  Seen.Start = JoystickPlugged(Seen);
  return Seen.Start;
}
