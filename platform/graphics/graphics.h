// Software graphics: colours, bitmaps and the canvas that draws on them.
//
// Everything here is a plain pixel buffer in memory, so a frame can be drawn and checked pixel
// by pixel without a display. LoadFromFile is the way in from outside: it reads a picture's file
// (or a carried one) and shares its decoded pixels with the bitmaps that load the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/rect.h"
#include "runtime/sysutils.h"

// A colour as 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

// A pixel as a bitmap stores it, in the layout of the screen it is shown on, so that showing
// it is a copy: Xrgb is 0x00RRGGBB (X11's XRGB8888 and a Windows DIB: bytes B, G, R, unused),
// Xbgr is TColor's own 0x00BBGGRR (the web canvas's bytes R, G, B and its alpha). The top byte
// is kept as it is in both.
using TPixel = std::uint32_t;
enum class TPixelLayout : std::uint8_t { Xrgb, Xbgr };

// The layout of the platform's screen (pixel_layout_<platform>.cpp), which every bitmap takes
// unless it is given another.
TPixelLayout ScreenPixelLayout();

// Color as a pixel of Layout, and back: red and blue change places in Xrgb.
constexpr TPixel PixelOfColor(TColor Color, TPixelLayout Layout) {
  if (Layout == TPixelLayout::Xbgr) {
    return Color;
  }
  return (Color & 0xFF00FF00U) | ((Color & 0xFFU) << 16U) | ((Color >> 16U) & 0xFFU);
}
constexpr TColor ColorOfPixel(TPixel Pixel, TPixelLayout Layout) {
  return PixelOfColor(Pixel, Layout);
}

constexpr TColor RGBToColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  return static_cast<TColor>(R) | (static_cast<TColor>(G) << 8U) | (static_cast<TColor>(B) << 16U);
}

constexpr TColor clBlack = RGBToColor(0, 0, 0);
constexpr TColor clWhite = RGBToColor(255, 255, 255);

// Raised by TBitmap::LoadFromFile when the file cannot be opened or read; names the file.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& FileName)
      : Exception("Unable to open file \"" + FileName + "\"") {}
};

// Raised by TBitmap::LoadFromFile when the file is not a BMP it can read; names the file.
class EInvalidGraphic : public Exception {
 public:
  explicit EInvalidGraphic(const std::string& FileName)
      : Exception("Wrong image format: \"" + FileName + "\"") {}
};

// Raised by TBitmap::LoadFromFile when the file's exact name is absent and more than one file
// has that name in another case; names them all.
class EAmbiguousFileName : public Exception {
 public:
  EAmbiguousFileName(const std::string& FileName, const std::vector<std::string>& Found)
      : Exception("Cannot tell which file is \"" + FileName + "\": " + Listed(Found) +
                  " differ only in case") {}

 private:
  static std::string Listed(const std::vector<std::string>& Names) {
    std::string Text;
    for (std::size_t I = 0; I < Names.size(); ++I) {
      Text += (I == 0 ? "" : I + 1 == Names.size() ? " and " : ", ") + ("\"" + Names[I] + "\"");
    }
    return Text;
  }
};

// Raised by TBitmap::LoadFromFile when memory runs out while the file is read or decoded;
// names the file.
class EOutOfMemory : public Exception {
 public:
  explicit EOutOfMemory(const std::string& FileName)
      : Exception("Not enough memory to load \"" + FileName + "\"") {}
};

class TBitmap;
class TOwedPlaces;
struct TCanvasWrite;

// For tests: called with the name of every file TBitmap::LoadFromFile opens, as it opens it
// (empty: nothing is called). SetFileOpenHook installs one and returns the one it replaces.
using TFileOpenHook = std::function<void(const std::string& FileName)>;
TFileOpenHook SetFileOpenHook(TFileOpenHook Hook);

// The fill settings of a canvas.
struct TBrush {
  TColor Color = clWhite;
};

// The drawing surface of one bitmap. It belongs to that bitmap and lives as long as it. Every
// write is recorded in the bitmap's changes (TBitmap::ChangesSince).
class TCanvas {
 public:
  explicit TCanvas(TBitmap& Owner);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;

  // Colour of the pixel at (X, Y); throws ERangeError outside the bitmap.
  [[nodiscard]] TColor Pixels(int X, int Y) const;
  // Sets the pixel at (X, Y); throws ERangeError outside the bitmap.
  void SetPixel(int X, int Y, TColor Color);

  // Fills Rect, clipped to the bitmap, with Brush.Color.
  void FillRect(const TRect& Rect);

  // Copies Source with its top-left corner at (X, Y), clipped to this canvas. When Source is
  // Transparent, its pixels of Source.TransparentColor are left out. An opaque Source drawn
  // again where it was last drawn, unchanged since, over a canvas changed since only in
  // recorded rectangles, copies back only those rectangles: the result is the same.
  void Draw(int X, int Y, const TBitmap& Source);

  // For the bitmap that owns it, before its pixels are read: copies back what the canvas still
  // owes the picture drawn under everything (owed_places.h). The pixels then read the same as
  // if every write had been made in full.
  void Settle() const;
  // For the bitmap that owns it, when its pixels are replaced: forgets what was drawn.
  void Forget();

  TBrush Brush;

 private:
  // The write of Source at (X, Y) that Clip receives.
  [[nodiscard]] TCanvasWrite WriteOf(int X, int Y, const TBitmap& Source, const TRect& Clip) const;
  // Before a write of Rect: copies back what is owed inside it.
  void BeforeWrite(const TRect& Rect);
  // The background's pixels of Restore copied back, and recorded.
  void CopyBackPixels(const TRect& Restore) const;
  // An opaque Source of the canvas's layout drawn as the background.
  void DrawBackground(int X, int Y, const TBitmap& Source, const TRect& Clip);
  // Source's pixels placed at (X, Y) copied into Part (inside the canvas and Source's place),
  // without the bookkeeping of the write.
  void DrawPixels(int X, int Y, const TBitmap& Source, const TRect& Part);

  TBitmap* FOwner;
  std::unique_ptr<TOwedPlaces> FOwed;  // never null
};

// A picture in memory: Width x Height pixels, top row first, in a layout of the screen's
// (ScreenPixelLayout unless given another; tests take each). Not copyable: its canvas refers
// back to it.
class TBitmap {
 public:
  TBitmap() : TBitmap(ScreenPixelLayout()) {}
  explicit TBitmap(TPixelLayout Layout) : Canvas(*this), FLayout(Layout) {}
  TBitmap(int Width, int Height, TPixelLayout Layout = ScreenPixelLayout()) : TBitmap(Layout) {
    SetSize(Width, Height);
  }
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  [[nodiscard]] int Width() const { return FWidth; }
  [[nodiscard]] int Height() const { return FHeight; }

  // Resizes to Width x Height, all black. Throws ERangeError for negative sizes.
  void SetSize(int Width, int Height);

  // Replaces the picture with the BMP file FileName (a path relative to the working directory
  // or absolute; a built-in file of that name when the entry switched those on,
  // built_in_files.h). Where no file has exactly that name, the one whose name differs only in
  // case is read, as on Windows (file_names.h). Throws EFOpenError when the file cannot be
  // opened or read, EAmbiguousFileName when two or more differ only in case, EInvalidGraphic
  // when it is not a BMP with at least one pixel or is larger than the loader takes (see
  // MaxPictureSide in bmp_file.h), and EOutOfMemory when memory runs out, each naming the file
  // as found; the bitmap is unchanged then. Any alpha in the file is dropped: only
  // TransparentColor makes pixels transparent. A file loaded again while a bitmap still holds
  // its pixels, and still of the same size and time, is not opened again: the bitmaps share
  // the pixels until one of them is written.
  void LoadFromFile(const std::string& FileName);

  // The colours of the pixels, row by row from the top; Width() * Height() of them.
  [[nodiscard]] std::vector<TColor> Scanlines() const;

  // For whoever shows the picture (the frame presenter): the pixels themselves, row by row
  // from the top, in PixelLayout(), row Y from LayoutPixels()[Y * LayoutStride()] on. Valid
  // until the bitmap changes or its pixels move.
  [[nodiscard]] TPixelLayout PixelLayout() const { return FLayout; }
  // For tests of another platform's layout: keeps the colours, stores them in Layout.
  void SetPixelLayout(TPixelLayout Layout);
  [[nodiscard]] std::span<const TPixel> LayoutPixels() const;
  [[nodiscard]] std::ptrdiff_t LayoutStride() const {
    return FPlaced != nullptr ? FStride : FWidth;
  }

  // For whoever shows the picture from memory the screen reads (the frame presenter, a
  // window's surface), so that drawing is showing, with no copy between: the pixels move to
  // Rows, Width() of them a row, each row Stride pixels after the one above, and are read and
  // written there from now on; the bitmap's own memory for them is given back. Rows stays the
  // caller's, who writes nothing into its rows and keeps it valid until TakePixelsBack (or
  // until the bitmap replaces its pixels: SetSize, LoadFromFile, SetPixelLayout). The memory to
  // take them back into is kept ready, untouched; false, with nothing moved, when there is none
  // or the bitmap holds no pixel. The colours, the change count and the canvas's record of
  // what it drew do not change.
  bool PlacePixelsIn(TPixel* Rows, std::ptrdiff_t Stride);
  // Moves the pixels back into the bitmap's own memory, kept ready: never fails. Nothing when
  // they are not placed.
  void TakePixelsBack() noexcept;
  // Where PlacePixelsIn put the pixels; null while they are the bitmap's own.
  [[nodiscard]] const TPixel* PlacedPixels() const { return FPlaced; }

  // For whoever keeps a copy of the picture (a window showing it, a canvas it was drawn on):
  // grows with every change of the pixels (each write of the canvas, SetSize, LoadFromFile).
  [[nodiscard]] std::uint64_t ChangeCount() const;
  // The rectangles written since ChangeCount() was Since, inside the bitmap, in the order they
  // were written (they may overlap); every pixel that changed since lies in one of them. Empty
  // when nothing changed; nullopt when they are not known (anything may have changed: the
  // picture was replaced, resized, or written whole, or Since is too old or not a count of
  // this bitmap). Valid until the bitmap changes again.
  [[nodiscard]] std::optional<std::span<const TRect>> ChangesSince(std::uint64_t Since) const;

  TCanvas Canvas;
  TColor TransparentColor = clBlack;
  bool Transparent = false;

 private:
  friend class TCanvas;
  // Records that the pixels of Rect (inside the bitmap, not empty) were written.
  void RecordChange(const TRect& Rect);
  // Records that every pixel may have changed.
  void RecordWholeChange();
  // The pixels, for writing, row Y from Y * LayoutStride() on: a copy of their own first when
  // they are shared.
  TPixel* WritablePixels() {
    if (FPlaced != nullptr) {
      return FPlaced;
    }
    if (FPixelsShared) {
      FPixels = std::make_shared<std::vector<TPixel>>(*FPixels);
      FPixelsShared = false;
    }
    return FPixels->data();
  }
  [[nodiscard]] const TPixel* ReadPixels() const {
    return FPlaced != nullptr ? FPlaced : FPixels->data();
  }
  // Called where the pixels are replaced: placed ones are left where they were.
  void ForgetPlace();
  // The pixels as they are to be read: what the canvas still owes them copied back first.
  void Settle() const;
  // The pixels not of the colour Hidden, as a transparent picture shows them: the smallest
  // rectangle that holds them all (empty when there is none), and their runs row by row
  // (Runs[RowStarts[Y]] to Runs[RowStarts[Y + 1]], each from Left to Right, exclusive, starting
  // at pixel From of the picture's, and at To from the box's top-left pixel in a target whose
  // rows are TargetStride pixels apart: found at the first draw onto such a target). Kept until
  // the pixels change or move.
  struct TShownRun {
    int Left;
    int Right;
    std::size_t From;
    std::ptrdiff_t To;
  };
  struct TShown {
    TRect Box;
    std::vector<std::size_t> RowStarts;
    std::vector<TShownRun> Runs;
    std::ptrdiff_t TargetStride = -1;
  };
  TShown& Shown(TPixel Hidden) const;
  // For the canvas drawing a transparent picture: the runs of Shown that lie in Part (the
  // picture's pixels that land, in its coordinates, not empty) copied from Pixels to To, where
  // Part's top-left pixel goes, in rows Stride pixels apart.
  static void DrawRuns(TShown& Shown, const TPixel* Pixels, TPixel* To, std::ptrdiff_t Stride,
                       const TRect& Part);

  TPixelLayout FLayout;
  int FWidth = 0;
  int FHeight = 0;
  // Never null. Loaded pixels are shared with other bitmaps of the same file, and pixels a
  // canvas keeps to copy back later with it (FPixelsShared): they are never written in place.
  // While the pixels are placed (FPlaced, rows FStride pixels apart), FPixels is empty, its
  // memory reserved for taking them back, and never shared.
  std::shared_ptr<std::vector<TPixel>> FPixels = std::make_shared<std::vector<TPixel>>();
  mutable bool FPixelsShared = false;
  TPixel* FPlaced = nullptr;
  std::ptrdiff_t FStride = 0;
  // The rectangles written since the change count was FChangesFrom; at most MaxChanges.
  std::uint64_t FChangeCount = 0;
  std::uint64_t FChangesFrom = 0;
  std::vector<TRect> FChanges;
  // Shown's last answer, for the change count and colour it was found for.
  mutable TShown FShown;
  mutable std::uint64_t FShownCount = 0;
  mutable TPixel FShownHidden = 0;
  mutable bool FShownKnown = false;
  // Who this bitmap is, for a canvas that remembers drawing it: expires with the bitmap.
  std::shared_ptr<const char> FIdentity = std::make_shared<const char>('\0');
};
