// The web page: the page's own full-screen button fills the screen, scaling the canvas with
// CSS; the program's window keeps its size, and its keys switch nothing.
#include "application/full_screen.h"

void TFullScreen::Toggle(SDL_Window& /*Window*/) {}

bool IsFullScreenKey(const SDL_KeyboardEvent& /*Key*/) { return false; }
