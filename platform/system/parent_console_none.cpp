// A program started from a terminal writes to it as it is: nothing to connect.
#include "system/command_line.h"

void UseParentConsole() {}
