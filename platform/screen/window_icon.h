#pragma once
#include <cstdint>

struct SDL_Window;

// The game's icon as its window shows it (title bar, task bar, window switcher).
struct TWindowIcon {
  int Size;                     // Size x Size pixels
  const std::uint32_t* Pixels;  // 0xAARRGGBB, straight alpha, row by row from the top; static
};

// Written at build time by tools/make_icon (the same drawing as the desktop's icon files); read
// by TApplication when it creates a window.
extern const TWindowIcon WindowIcon;

// Called by TApplication when it creates a window: gives it the game's icon. On Linux and the
// web, WindowIcon (window_icon_posix.cpp); on Windows, nothing: SDL takes the icon from the
// executable's icon resource (window_icon_windows.cpp).
void SetGameIcon(SDL_Window& Window);
