#include "system/game_process.h"

#include <unistd.h>

namespace {

// Set once, before any handler that reads it is installed.
pid_t GamePid = 0;

}  // namespace

void RememberGameProcess() {
  if (GamePid == 0) {
    GamePid = getpid();
  }
}

pid_t GameProcess() { return GamePid; }
