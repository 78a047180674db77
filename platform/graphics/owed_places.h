// What a canvas owes the opaque picture under everything (the background): the places written
// over it since it was last drawn there, to be copied back from it only when something else
// is written there or the pixels are read. The canvas asks and copies; this bookkeeping never
// touches a pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/rect.h"

// One write of a canvas: where it went (Rect) and what wrote it, Source drawn at (X, Y) (no
// Source for a fill, a pixel, or a write that cannot be compared). Pure while those pixels are
// exactly the background's with Source drawn over them, but in Covered, the parts that other
// writes or copies back have taken since: drawing the same again there changes nothing
// elsewhere.
struct TCanvasWrite {
  TRect Rect;
  TRect Restore;  // Rect inside the background, where it is copied back
  std::weak_ptr<const char> Source;
  std::uint64_t SourceChangeCount = 0;
  int X = 0;
  int Y = 0;
  bool Transparent = false;
  TPixel Hidden = 0;
  bool Pure = false;
  std::vector<TRect> Covered;  // inside Rect
};

// The last opaque draw whole, after which the canvas held Source's pixels at (X, Y) in Clip.
struct TBackground {
  std::weak_ptr<const char> Source;
  std::shared_ptr<const std::vector<TPixel>> Pixels;  // kept: copies back may come later
  int SourceWidth = 0;
  std::uint64_t SourceChangeCount = 0;
  int X = 0;
  int Y = 0;
  TRect Clip;
};

// One canvas's account, owned by it. The places it hands back (each call's answer, valid
// until the next call) are the background's pixels the canvas copies back at once, in order.
class TOwedPlaces {
 public:
  // The background last drawn whole; null when there is none.
  [[nodiscard]] const TBackground* Background() const {
    return FBackground ? &*FBackground : nullptr;
  }

  // Whether a copy back is owed anywhere.
  [[nodiscard]] bool Owes() const { return !FOwed.empty(); }

  // Before a write of Rect (not empty): the owed places that meet it, now taken out.
  std::span<const TRect> BeforeWrite(const TRect& Rect);
  // After a write: notes it, for the background's next draw.
  void NoteWrite(TCanvasWrite Write);
  // Whether Write draws the same picture again at the same place, where it was drawn over the
  // background the last time, nothing has been written there yet since the background was
  // drawn again, and the background owes that place a copy back: copying back and drawing
  // again would leave every pixel as it is, but where other writes took parts of it. The
  // place then counts as written again; the canvas copies back Copied() (the owed places of
  // those other writes, now taken out) and then draws Write's picture again in Redrawn() alone.
  bool AlreadyThere(const TCanvasWrite& Write);
  [[nodiscard]] std::span<const TRect> Copied() const { return FToCopy; }
  [[nodiscard]] std::span<const TRect> Redrawn() const { return FToRedraw; }

  // Whether the background, Source of that change count drawn at (X, Y) into Clip, is drawn
  // again where it was, unchanged since: then everything written since becomes owed, and the
  // canvas writes nothing.
  bool RedrawBackground(const std::shared_ptr<const char>& Source, std::uint64_t SourceChangeCount,
                        int X, int Y, const TRect& Clip);
  // Before a background is drawn whole into Clip: the owed places not covered by it; nothing
  // is owed after. BackgroundDrawn then names the new one.
  std::span<const TRect> BeforeBackground(const TRect& Clip);
  void BackgroundDrawn(TBackground Background);

  // Before the pixels are read: every owed place, none owed after.
  std::span<const TRect> TakeAll();
  // The pixels were replaced: nothing drawn is remembered.
  void Forget();

 private:
  void CopyBack(TCanvasWrite& Owed);
  void RemoveOwed(std::vector<TCanvasWrite>::iterator Owed);
  void RemoveCopiedBack();

  std::optional<TBackground> FBackground;
  // Written since the background was drawn (FWritten: false once more than MaxWritten), and
  // the background's pixels owed to places written before it was drawn again (FOwed): those
  // are copied back when something else is written over them or the pixels are read, and
  // left out where the same is drawn again at the same place.
  std::vector<TCanvasWrite> FWritten;
  bool FWrittenKnown = true;
  std::vector<TCanvasWrite> FOwed;
  // The answer of the last call that hands places back, and AlreadyThere's parts to draw again.
  std::vector<TRect> FToCopy;
  std::vector<TRect> FToRedraw;
  // RedrawBackground's list of the places owed, kept for its capacity.
  std::vector<TRect> FPlaces;
};
