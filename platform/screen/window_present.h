// Putting a window's surface on the screen: the one place that differs between the desktop
// (SDL's window surface update) and the web page (the page's canvas).
#pragma once

#include <SDL.h>

#include <vector>

// Called when a frame is composed on the window's surface: shows the Rects of the surface on
// the screen, all in one update.
void PresentSurfaceRects(SDL_Window& Window, const std::vector<SDL_Rect>& Rects);

// Called when the whole window must be shown again (new, exposed, resized): shows the whole
// surface.
void PresentWholeSurface(SDL_Window& Window);

// Called when a window is created: the flags the platform's windows get besides being hidden
// at first. On the desktop they are resizable (SDL would otherwise fix their size); on the web
// page they are not, as the page scales the canvas with CSS and SDL would take that shown
// size for the window's own.
Uint32 PlatformWindowFlags();
