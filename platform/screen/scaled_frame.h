// The client area shown on a full screen: as large as the screen allows keeping its shape,
// centred, sharp where each of its pixels covers a whole number of the screen's pixels and
// smooth otherwise. Pixel work on 32-bit pixels alone; the frame presenter calls it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

class TScaledFrame {
 public:
  // A Width x Height frame on a ScreenWidth x ScreenHeight screen (all > 0).
  TScaledFrame(int Width, int Height, int ScreenWidth, int ScreenHeight);

  // Where the frame lies on the screen.
  [[nodiscard]] const SDL_Rect& Shown() const { return FShown; }
  // Whether each pixel of the frame covers a whole number of the screen's pixels: copied, not
  // smoothed.
  [[nodiscard]] bool Sharp() const { return FSharp; }
  [[nodiscard]] int ScreenWidth() const { return FScreenWidth; }
  [[nodiscard]] int ScreenHeight() const { return FScreenHeight; }

  // The screen's pixels that a change of Part (frame coordinates) changes: smoothing mixes each
  // screen pixel from its frame pixel's neighbours too.
  [[nodiscard]] SDL_Rect ShownPart(const SDL_Rect& Part) const;

  // Writes the screen's pixels within Part (screen coordinates, clipped to Shown) from the
  // frame's. Strides are in pixels. Each pixel comes out the same whatever Part is asked.
  void Scale(const std::uint32_t* Frame, int FrameStride, std::uint32_t* Screen, int ScreenStride,
             const SDL_Rect& Part) const;

 private:
  // For each screen column (row) of Shown: the two frame columns (rows) it mixes, and the
  // second one's weight out of 256.
  struct TSample {
    int First;
    int Second;
    std::uint32_t Weight;
  };
  static std::vector<TSample> Samples(int FrameSize, int ShownSize, bool Sharp);

  int FWidth;
  int FHeight;
  int FScreenWidth;
  int FScreenHeight;
  SDL_Rect FShown{};
  bool FSharp = false;
  std::vector<TSample> FColumns;
  std::vector<TSample> FRows;
};
