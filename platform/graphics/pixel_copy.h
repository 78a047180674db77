// Copying a rectangle of pixels between two pixel buffers, for the canvas and its bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/graphics.h"

// Copies the pixels of Rect (not empty) into Target, whose rows are TargetStride pixels apart,
// from Source, whose rows are SourceStride apart and whose top-left pixel lies at (X, Y) of the
// target, Rect inside it. The two do not overlap.
inline void CopyRect(const TPixel* Source, std::ptrdiff_t SourceStride, std::int64_t X,
                     std::int64_t Y, TPixel* Target, std::ptrdiff_t TargetStride,
                     const TRect& Rect) {
  const auto Bytes = static_cast<std::size_t>(Rect.Right - Rect.Left) * sizeof(TPixel);
  auto From = static_cast<std::ptrdiff_t>(((Rect.Top - Y) * SourceStride) + (Rect.Left - X));
  std::ptrdiff_t To = (static_cast<std::ptrdiff_t>(Rect.Top) * TargetStride) + Rect.Left;
  for (int Row = Rect.Top; Row < Rect.Bottom; ++Row, From += SourceStride, To += TargetStride) {
    std::memcpy(Target + To, Source + From, Bytes);
  }
}
