// What the web page sends the program: its touch pad's arrows, queued as arrow events in their
// order among the keys, and the end of the game when the page starts another, queued as the
// SDL_QUIT that closing a window gives.
#include <SDL.h>
#include <emscripten.h>

#include "input/arrow_event.h"

extern "C" {

// Called by the page's touch pad: the arrow with the virtual-key code VirtualKey (37 to 40) is
// pressed (Pressed non-zero) or let go. Any other code is ignored.
EMSCRIPTEN_KEEPALIVE void PressArrowFromPage(int VirtualKey, int Pressed) {
  if (VirtualKey < 0 || VirtualKey > 0xFFFF) {
    return;
  }
  if (const std::optional<TArrow> Arrow = ArrowOfKey(static_cast<Word>(VirtualKey))) {
    QueueArrow(*Arrow, Pressed != 0);
  }
}

// Called by the page to end the running game as closing its window does: queues SDL_QUIT.
EMSCRIPTEN_KEEPALIVE void CloseWindowFromPage() {
  SDL_Event Event{};
  Event.type = SDL_QUIT;
  static_cast<void>(SDL_PushEvent(&Event));
}

}  // extern "C"
