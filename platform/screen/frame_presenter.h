// Showing a form's frames in its window: its image controls composed on the window's surface
// and put on the screen. Internal to the platform layer (it uses SDL types); the game never
// includes it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "forms/forms.h"
#include "graphics/graphics.h"

// The frames of one form in one window. Created by the application's window system when it
// shows the form's window; lives as long as that window.
class TFramePresenter {
 public:
  // Form is borrowed: it outlives the presenter.
  explicit TFramePresenter(const TForm& Form) : FForm(&Form) {}

  // Called by the event loop when the window system asks for the window again (shown, exposed,
  // restored, resized): its content on the screen may be gone, so the next Present shows the
  // whole window.
  void ShowWholeNext() { FShowWhole = true; }
  [[nodiscard]] bool WholeAsked() const { return FShowWhole; }

  // Called after a timer event, for a window that asked to be shown again and before a message
  // box: brings Window's surface up to date with the form's current frame (the window's grey
  // background, then each image control unscaled at its place) and puts it on the screen in one
  // update, so a frame never shows half drawn and never flickers. Only what the pictures
  // recorded as changed since the frame shown last is written and sent. Does nothing while the
  // window has no surface (minimised on some systems).
  void Present(SDL_Window& Window);

  // What Present does before putting anything on the screen, for tests: brings Screen up to
  // date with the form's current frame. Returns true when the whole surface must be shown;
  // otherwise ChangedRects() lists what must be, in the surface's coordinates.
  bool Compose(SDL_Surface& Screen);
  [[nodiscard]] const std::vector<SDL_Rect>& ChangedRects() const { return FChanged; }

 private:
  // A part of a picture to write, and its area.
  struct TPart {
    TRect Rect;
    std::int64_t Area;
  };
  static void AddJoined(std::vector<TPart>& Parts, TRect Part);
  void ComposeWhole(SDL_Surface& Screen);

  const TForm* FForm;
  // Where the image controls were when the surface was last composed whole, and the change
  // counts of their pictures as last put on it.
  std::vector<SDL_Rect> FPlaces;
  std::vector<SDL_Rect> FPlacesNow;  // kept between frames for its memory
  std::vector<std::uint64_t> FShownChangeCounts;
  bool FShowWhole = true;
  // The parts of the pictures to write, kept between frames for their memory.
  std::vector<TPart> FParts;
  std::vector<SDL_Rect> FChanged;
};
