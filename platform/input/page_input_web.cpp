// What the web page sends the program: its touch pad's arrows, and the end of the game when
// the page starts another. Both are queued as the SDL events the browser's keys and closing a
// window give, so they take the keyboard's path through the event loop.
#include <SDL.h>
#include <emscripten.h>

#include "input/arrows.h"

namespace {

SDL_Scancode ScancodeOfArrow(TArrow Arrow) {
  switch (Arrow) {
    case TArrow::Left:
      return SDL_SCANCODE_LEFT;
    case TArrow::Up:
      return SDL_SCANCODE_UP;
    case TArrow::Right:
      return SDL_SCANCODE_RIGHT;
    case TArrow::Down:
      return SDL_SCANCODE_DOWN;
  }
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

extern "C" {

// Called by the page's touch pad: the arrow with the virtual-key code VirtualKey (37 to 40) is
// pressed (Pressed non-zero) or let go, queued as the SDL key event its key on the keyboard
// gives. Any other code is ignored.
EMSCRIPTEN_KEEPALIVE void PressArrowFromPage(int VirtualKey, int Pressed) {
  if (VirtualKey < 0 || VirtualKey > 0xFFFF) {
    return;
  }
  const std::optional<TArrow> Arrow = ArrowOfKey(static_cast<Word>(VirtualKey));
  if (!Arrow) {
    return;
  }
  SDL_Event Event{};
  Event.type = Pressed != 0 ? SDL_KEYDOWN : SDL_KEYUP;
  Event.key.state = Pressed != 0 ? SDL_PRESSED : SDL_RELEASED;
  SDL_Window* Focus = SDL_GetKeyboardFocus();
  Event.key.windowID = Focus != nullptr ? SDL_GetWindowID(Focus) : 0;
  Event.key.keysym.scancode = ScancodeOfArrow(*Arrow);
  Event.key.keysym.sym = SDL_GetKeyFromScancode(Event.key.keysym.scancode);
  Event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
  static_cast<void>(SDL_PushEvent(&Event));
}

// Called by the page to end the running game as closing its window does: queues SDL_QUIT.
EMSCRIPTEN_KEEPALIVE void CloseWindowFromPage() {
  SDL_Event Event{};
  Event.type = SDL_QUIT;
  static_cast<void>(SDL_PushEvent(&Event));
}

}  // extern "C"
