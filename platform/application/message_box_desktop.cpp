/*
 * Shows SDL's own modal box without a parent window, turning SDL's 0 for success into true.
 */
#include <SDL.h>

#include "application/message_box.h"

bool ShowMessageBox(TMessageBoxKind Kind, const std::string& Title, const std::string& Text) {
  const Uint32 Flags =
      Kind == TMessageBoxKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  return SDL_ShowSimpleMessageBox(Flags, Title.c_str(), Text.c_str(), nullptr) == 0;
}
