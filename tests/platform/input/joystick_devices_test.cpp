#include "input/joystick_devices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// A device of the folder: its name there, the system's device it stands for (a character
// device, as event devices are) and its udev record, if it has one.
struct TDevice {
  const char* Name;
  const char* Node;
  const char* Record;  // nullptr: none yet
};

struct TCase {
  const char* Name;
  bool InputFolder;
  bool UdevFolder;
  std::vector<TDevice> Devices;
  TJoystickLook Expected;
};
using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

constexpr const char* Keyboard = "E:ID_INPUT=1\nE:ID_INPUT_KEY=1\nE:ID_INPUT_KEYBOARD=1\n";
// The joystick property stands between lines of other kinds, so a reader can't count on its
// position.
constexpr const char* Gamepad = "I:4711\nE:ID_INPUT=1\nE:ID_INPUT_JOYSTICK=1\nG:uaccess\n";

// The record's name for the device Node stands for: "c1:3" for /dev/null.
std::string RecordName(const char* Node) {
  struct stat Device {};
  EXPECT_EQ(stat(Node, &Device), 0) << Node;
  // Appended piece by piece: GCC 12 warns (-Wrestrict) of "c" + std::string at -O2.
  std::string Name = "c";
  Name += std::to_string(major(Device.st_rdev));
  Name += ':';
  Name += std::to_string(minor(Device.st_rdev));
  return Name;
}

class JoystickLook : public testing::TestWithParam<TCase> {
 protected:
  test_support::ScratchDirectory Scratch{"fimbo-joysticks"};
  const fs::path& Root = Scratch.Path();
};

TEST_P(JoystickLook, TellsFromUdevsRecords) {
  const TCase& Case = GetParam();
  const fs::path Input = Root / "input";
  const fs::path Udev = Root / "udev";
  if (Case.InputFolder) {
    fs::create_directory(Input);
  }
  if (Case.UdevFolder) {
    fs::create_directory(Udev);
  }
  for (const TDevice& Device : Case.Devices) {
    // The system's own character devices stand in for event devices: a link needs no rights.
    fs::create_symlink(Device.Node, Input / Device.Name);
    // A link without a record is a device udev hasn't described: Unfinished if the udev folder
    // exists, CannotTell if it doesn't.
    if (Device.Record != nullptr) {
      std::ofstream(Udev / RecordName(Device.Node)) << Device.Record;
    }
  }
  EXPECT_EQ(LookForJoysticks(Input.c_str(), Udev.c_str()), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickLook,
    testing::Values(
        TCase{"NoInputDevicesAtAll", false, true, {}, TJoystickLook::None},
        TCase{"NoDevices", true, true, {}, TJoystickLook::None},
        TCase{"AKeyboard", true, true, {{"event0", "/dev/null", Keyboard}}, TJoystickLook::None},
        TCase{"AKeyboardAndAGamepad",
              true,
              true,
              {{"event0", "/dev/null", Keyboard}, {"event7", "/dev/zero", Gamepad}},
              TJoystickLook::Plugged},
        TCase{"AGamepadUdevIsSettingUp",
              true,
              true,
              {{"event0", "/dev/null", Keyboard}, {"event7", "/dev/zero", nullptr}},
              TJoystickLook::Unfinished},
        TCase{"OnlyEventDevicesCount",
              true,
              true,
              {{"mouse0", "/dev/zero", Gamepad}},
              TJoystickLook::None},
        TCase{"NotADevice", true, true, {{"event3", "/", Gamepad}}, TJoystickLook::None},
        TCase{"NoUdevRunning",
              true,
              false,
              {{"event0", "/dev/null", nullptr}},
              TJoystickLook::CannotTell}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
