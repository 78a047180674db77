/*
 * Answers from udev's files whether a joystick is present. LookForJoysticks walks the event
 * devices, builds each one's record name from its device number and has LookAtRecord search that
 * record. One joystick settles the answer; otherwise a missing record outweighs the records that
 * name none.
 */
#include "input/joystick_devices.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct TFolderCloser {
  void operator()(DIR* Folder) const { closedir(Folder); }
};

struct TFileCloser {
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the handle's one owner is this deleter
  void operator()(std::FILE* File) const { std::fclose(File); }
};

constexpr std::string_view JoystickLine = "E:ID_INPUT_JOYSTICK=1";

// The device's record names it a joystick: None or Plugged; Unfinished when there is none.
TJoystickLook LookAtRecord(const std::string& Record) {
  const std::unique_ptr<std::FILE, TFileCloser> File(std::fopen(Record.c_str(), "re"));
  if (!File) {
    return TJoystickLook::Unfinished;
  }
  std::array<char, 256> Line{};
  while (std::fgets(Line.data(), static_cast<int>(Line.size()), File.get()) != nullptr) {
    // The newline is cut off before comparing, so a last line without one matches too. The whole
    // line must be equal: a value of 10 does not match.
    if (std::string_view(Line.data(), std::strcspn(Line.data(), "\n")) == JoystickLine) {
      return TJoystickLook::Plugged;
    }
  }
  return TJoystickLook::None;
}

}  // namespace

TJoystickLook LookForJoysticks(const char* InputFolder, const char* UdevDataFolder) {
  const std::unique_ptr<DIR, TFolderCloser> Input(opendir(InputFolder));
  if (!Input) {
    return TJoystickLook::None;
  }
  struct stat Records {};
  if (stat(UdevDataFolder, &Records) != 0 || !S_ISDIR(Records.st_mode)) {
    return TJoystickLook::CannotTell;
  }
  TJoystickLook Found = TJoystickLook::None;
  while (const dirent* Entry = readdir(Input.get())) {
    if (std::strncmp(Entry->d_name, "event", 5) != 0) {
      continue;
    }
    const std::string Device = std::string(InputFolder) + "/" + Entry->d_name;
    struct stat Node {};
    // A node that vanished since readdir, or is no character device, has no record to wait for and
    // is skipped.
    if (stat(Device.c_str(), &Node) != 0 || !S_ISCHR(Node.st_mode)) {
      continue;
    }
    const std::string Record = std::string(UdevDataFolder) + "/c" +
                               std::to_string(major(Node.st_rdev)) + ":" +
                               std::to_string(minor(Node.st_rdev));
    const TJoystickLook Seen = LookAtRecord(Record);
    if (Seen == TJoystickLook::Plugged) {
      return Seen;
    }
    if (Seen == TJoystickLook::Unfinished) {
      // Only remembered, as a later device may still prove to be a joystick.
      Found = Seen;
    }
  }
  return Found;
}
