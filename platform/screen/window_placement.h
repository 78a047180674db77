// Where a window goes on its display: where its form asks, moved only as far as it must be to
// lie inside the display's usable area.
#pragma once

// A point on the screen.
struct TScreenPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TScreenPoint&, const TScreenPoint&) = default;
};

// An area of the screen by its top-left corner and its size.
struct TScreenArea {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// The thickness of the frame the window system draws around a window's client area.
struct TWindowFrame {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// Called by TApplication when it creates a form's window. Returns the top-left corner of the
// client area of Width x Height (with Frame around it) that lies inside Usable, the display's
// area without task bars and panels: Wanted when the window fits there; else, along each
// axis, the nearest position at which it fits, or centred when the window is larger than
// Usable along that axis. Never changes the size.
TScreenPoint PlaceWindow(const TScreenArea& Usable, TScreenPoint Wanted, int Width, int Height,
                         const TWindowFrame& Frame);
