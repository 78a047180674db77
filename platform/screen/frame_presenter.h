// Showing a form's frames in its window: its image controls composed on the window's surface
// and put on the screen. Internal to the platform layer (it uses SDL types); the game never
// includes it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/forms.h"
#include "graphics/graphics.h"
#include "graphics/rect.h"

// The frames of one form in one window. Created by the application's window system when it
// shows the form's window; lives as long as that window.
class TFramePresenter {
 public:
  // Form is borrowed: it outlives the presenter. A presenter given a form it may change may keep
  // the pixels of its largest image control's picture in the window's surface, where they are
  // shown (Present): the game's drawing is then the frame's one pass over its pixels.
  explicit TFramePresenter(const TForm& Form);
  explicit TFramePresenter(TForm& Form);
  TFramePresenter(TFramePresenter&&) noexcept;
  TFramePresenter& operator=(TFramePresenter&&) noexcept;
  TFramePresenter(const TFramePresenter&) = delete;
  TFramePresenter& operator=(const TFramePresenter&) = delete;
  // Gives a picture kept in the surface back to its bitmap.
  ~TFramePresenter();

  // Called by the event loop when the window system asks for the window again (shown, exposed,
  // restored, resized): its content on the screen may be gone, so the next Present shows the
  // whole window.
  void ShowWholeNext() { FShowWhole = true; }

  // Called by the application when the window enters (true) or leaves (false) full screen.
  // In full screen the client area is composed off the screen, at its own size, and shown
  // scaled to the largest size that fits the window, centred on black (scaled_frame.h); in the
  // window it is shown unscaled as ever. The next Present shows the whole window.
  void SetFullScreen(bool FullScreen);
  [[nodiscard]] bool WholeAsked() const { return FShowWhole; }

  // Called after a timer event, for a window that asked to be shown again and before a message
  // box: brings Window's surface up to date with the form's current frame (the window's grey
  // background, then each image control unscaled at its place) and puts it on the screen in one
  // update, so a frame never shows half drawn and never flickers. Only what the pictures
  // recorded as changed since the frame shown last is written and sent. Does nothing while the
  // window has no surface (minimised on some systems). A picture kept in the surface is given
  // back before SDL frees that surface (the window's size changed) and before the window goes:
  // the presenter is destroyed before its window.
  void Present(SDL_Window& Window);

  // Whether Compose may keep a picture's pixels in Screen, as Present does: where the surface
  // takes them as they are and nothing else is shown over them.
  enum class TPictureHome : std::uint8_t { Bitmap, Surface };

  // What Present does before putting anything on the screen, for tests: brings Screen up to
  // date with the form's current frame. Returns true when the whole surface must be shown;
  // otherwise ChangedRects() lists what must be, in the surface's coordinates. A surface that
  // was given with TPictureHome::Surface must stay valid until the next Compose, or
  // GivePictureBack, or the presenter's end.
  bool Compose(SDL_Surface& Screen, TPictureHome Home = TPictureHome::Bitmap);
  [[nodiscard]] const std::vector<SDL_Rect>& ChangedRects() const { return FChanged; }

  // Moves a picture kept in the surface back into its bitmap's own memory; nothing when there
  // is none.
  void GivePictureBack();

 private:
  // A part of a picture to write, and its area.
  struct TPart {
    TRect Rect;
    std::int64_t Area;
  };
  static void AddJoined(std::vector<TPart>& Parts, TRect Part);
  void ComposeWhole(SDL_Surface& Screen);
  // Where the picture kept in the surface is: which image control's, in which surface, and at
  // which rows; on the heap, at one place for SDL's event watch while the presenter moves.
  struct TPictureInSurface;
  [[nodiscard]] bool InSurface(std::size_t Image, const SDL_Surface& Screen) const;
  void KeepPictureIn(SDL_Surface& Screen);
  void WatchWindow(SDL_Window& Window);
  // Present in full screen.
  void PresentScaled(SDL_Window& Window, SDL_Surface& Screen);

  const TForm* FForm;
  // The client area composed off the screen and its scaling, while in full screen. Before
  // FKept, so destroyed after it: a picture kept there is given back first.
  struct TFullScreenFrame;
  std::unique_ptr<TFullScreenFrame> FFullScreen;
  TForm* FChangeableForm = nullptr;
  std::unique_ptr<TPictureInSurface> FKept;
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
