// A window switched between its place on the desktop and full screen (_desktop: Linux and
// Windows; _web: the page's own button does it). Internal to the application (it uses SDL
// types).
#pragma once

#include <SDL.h>

// One window's full-screen state. Held by the application's window system for each shown
// window; the window outlives it.
class TFullScreen {
 public:
  [[nodiscard]] bool On() const { return FOn; }

  // Called by the event loop on F11 or Alt+Enter, and before the main window is first shown
  // for --fullscreen. Entering covers the whole display the window is on and hides the mouse
  // cursor: by the window system's full-screen mode where it has one, or by the window itself
  // (no frame, the display's place and size) where it has none (X11 without a window
  // manager). Leaving puts the window back at the place and size it had, with its frame and
  // the cursor.
  void Toggle(SDL_Window& Window);

 private:
  void Enter(SDL_Window& Window);
  void Leave(SDL_Window& Window);

  bool FOn = false;
  bool FByHand = false;  // covered the display by itself
  SDL_Rect FWindowed{};  // the client area's place and size before
};

// Called by the event loop for a key going down: whether it switches full screen (F11, or
// Enter with Alt; on the web page none does).
bool IsFullScreenKey(const SDL_KeyboardEvent& Key);
