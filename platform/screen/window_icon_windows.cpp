#include "screen/window_icon.h"

// SDL takes the sharper icon from the executable's icon resource itself, one image for each
// size the system asks for.
void SetGameIcon(SDL_Window& /*Window*/) {}
