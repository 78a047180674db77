// Windows: SDL looks for devices without making the system poll them, at little cost.
#include "input/controller_start.h"

void WatchForControllers() {}

void StopWatchingForControllers() {}

bool ControllersMayStart(std::uint64_t /*Now*/) { return true; }
