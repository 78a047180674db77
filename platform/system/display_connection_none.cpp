// Windows and the web: the window system is always there, and a lost one ends the program
// the system's own way.
#include <SDL.h>

#include <string>

#include "system/display_connection.h"

void EndProcessOnLostDisplay() {}

void IgnoreClosingWindowsBadWindow() {}

void SetGameConnected(bool /*Connected*/) {}

struct TDisplayWatch::TState {};

TDisplayWatch::TDisplayWatch(SDL_Window* /*Window*/) {}

TDisplayWatch::~TDisplayWatch() = default;

struct TDisplayPatience::TState {};

TDisplayPatience::TDisplayPatience() = default;

TDisplayPatience::~TDisplayPatience() = default;

void TDisplayPatience::Expect(int /*Milliseconds*/) {}

void TDisplayPatience::Relax() {}

void ChooseVideoDriver() {}

bool VideoDriverAskedFor() {
  const char* Driver = SDL_getenv("SDL_VIDEODRIVER");
  return Driver != nullptr && *Driver != '\0';
}

std::string NoDisplayReason(const std::string& /*SdlReason*/) { return "no display is available"; }

std::string UndrawableScreenReason(SDL_Window& /*Window*/, const std::string& SdlReason) {
  return "the screen's pixel format is not one the game can draw on (" + SdlReason + ")";
}

bool WindowSystemMakesFullScreen(SDL_Window& /*Window*/) { return true; }
