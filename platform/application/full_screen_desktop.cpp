/*
 * Switches a window between its desktop place and the whole display. Toggle picks the direction
 * from FOn; Enter saves the client area and which way it covered the display, and Leave undoes
 * that same way.
 */
#include "application/full_screen.h"

#include "system/display_connection.h"

void TFullScreen::Toggle(SDL_Window& Window) {
  if (FOn) {
    Leave(Window);
  } else {
    Enter(Window);
  }
}

void TFullScreen::Enter(SDL_Window& Window) {
  const int Display = SDL_GetWindowDisplayIndex(&Window);
  SDL_Rect Bounds;
  if (Display < 0 || SDL_GetDisplayBounds(Display, &Bounds) != 0) {
    // FOn stays false, so the next Toggle tries Enter again.
    return;  // no display to fill: the window stays as it is
  }
  // Saved before anything changes, since Leave restores from it.
  SDL_GetWindowPosition(&Window, &FWindowed.x, &FWindowed.y);
  SDL_GetWindowSize(&Window, &FWindowed.w, &FWindowed.h);
  // True also when SDL refuses the mode, so Leave undoes what really happened.
  FByHand = !WindowSystemMakesFullScreen(Window) ||
            SDL_SetWindowFullscreen(&Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (FByHand) {
    SDL_SetWindowBordered(&Window, SDL_FALSE);
    SDL_SetWindowPosition(&Window, Bounds.x, Bounds.y);
    SDL_SetWindowSize(&Window, Bounds.w, Bounds.h);
    SDL_RaiseWindow(&Window);
  }
  SDL_ShowCursor(SDL_DISABLE);
  FOn = true;
}

void TFullScreen::Leave(SDL_Window& Window) {
  if (FByHand) {
    SDL_SetWindowBordered(&Window, SDL_TRUE);
  } else {
    SDL_SetWindowFullscreen(&Window, 0);
  }
  // Also after the window system's own full screen, which a window manager may undo to
  // another place.
  SDL_SetWindowSize(&Window, FWindowed.w, FWindowed.h);
  SDL_SetWindowPosition(&Window, FWindowed.x, FWindowed.y);
  SDL_ShowCursor(SDL_ENABLE);
  FOn = false;
  FByHand = false;
}

bool IsFullScreenKey(const SDL_KeyboardEvent& Key) {
  // A held key repeats, which would flip the window back and forth.
  if (Key.repeat != 0) {
    return false;
  }
  const SDL_Keycode Code = Key.keysym.sym;
  const bool Alt = (Key.keysym.mod & KMOD_ALT) != 0;
  return Code == SDLK_F11 || (Alt && (Code == SDLK_RETURN || Code == SDLK_KP_ENTER));
}
