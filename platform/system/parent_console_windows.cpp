// A GUI program (-mwindows) gets no console from Windows, and its standard streams go nowhere
// unless whoever started it gave it some.
#include <windows.h>

#include <cstdio>

#include "system/command_line.h"

namespace {

// Whether the handle leads nowhere: no file, pipe or console was given.
bool GoesNowhere(DWORD Which) {
  HANDLE Handle = GetStdHandle(Which);
  return Handle == nullptr || Handle == INVALID_HANDLE_VALUE ||
         GetFileType(Handle) == FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
  const bool Output = GoesNowhere(STD_OUTPUT_HANDLE);
  const bool Error = GoesNowhere(STD_ERROR_HANDLE);
  if ((!Output && !Error) || AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
    return;
  }
  if (Output) {
    static_cast<void>(std::freopen("CONOUT$", "w", stdout));
  }
  if (Error) {
    static_cast<void>(std::freopen("CONOUT$", "w", stderr));
  }
}
