// Linux and the other X11 desktops: SDL on X11 (libX11, loaded by SDL, is the one this links),
// or on Wayland where a Wayland display is named.
#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "display_connection.h"

namespace {

std::string Variable(const char* Name) {
  const char* Value = SDL_getenv(Name);
  return Value == nullptr ? std::string() : std::string(Value);
}

void Write(const char* Text) {
  std::size_t Left = std::strlen(Text);
  while (Left > 0) {
    const ssize_t Written = write(STDERR_FILENO, Text, Left);
    if (Written <= 0) {
      return;
    }
    Text += Written;
    Left -= static_cast<std::size_t>(Written);
  }
}

pid_t GamePid = 0;

// libX11 calls this when a connection fails (SDL's, or a message box's own); it must not
// return (libX11 would exit, running static destructors over a dead connection). Only write
// and _exit: the program may be anywhere, even inside malloc. SDL shows its boxes from a
// child process: that one ends silently, and the game says it when its own connection fails.
int OnLostConnection(Display* Connection) {
  if (getpid() != GamePid) {
    _exit(1);
  }
  const char* Name = Connection != nullptr ? DisplayString(Connection) : nullptr;
  Write("Lost the connection to the display \"");
  Write(Name != nullptr ? Name : "");
  Write("\"\n");
  _exit(1);
}

}  // namespace

void EndProcessOnLostDisplay() {
  GamePid = getpid();
  XSetIOErrorHandler(OnLostConnection);
}

void ChooseVideoDriver() {
  if (!VideoDriverAskedFor() && Variable("WAYLAND_DISPLAY").empty()) {
    // Over an empty SDL_VIDEODRIVER too, which SDL would otherwise take as the driver's name.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  }
}

bool VideoDriverAskedFor() { return !Variable("SDL_VIDEODRIVER").empty(); }

std::string NoDisplayReason() {
  const std::string X11 = Variable("DISPLAY");
  if (!X11.empty()) {
    return "cannot connect to the display \"" + X11 + "\"";
  }
  const std::string Wayland = Variable("WAYLAND_DISPLAY");
  if (!Wayland.empty()) {
    return "cannot connect to the Wayland display \"" + Wayland + "\"";
  }
  return "no display is available (DISPLAY is not set)";
}
