// Rectangles of pixels, for the canvas's record of changes and for whoever shows it (the frame
// presenter) or checks it (tests, benchmarks).
#pragma once

#include <algorithm>
#include <cstdint>

// A rectangle by its edges; Right and Bottom are exclusive.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// Whether Rect holds no pixel.
constexpr bool IsEmpty(const TRect& Rect) {
  return Rect.Left >= Rect.Right || Rect.Top >= Rect.Bottom;
}
// The number of pixels of a rectangle that is not empty.
constexpr std::int64_t Area(const TRect& Rect) {
  return static_cast<std::int64_t>(Rect.Right - Rect.Left) * (Rect.Bottom - Rect.Top);
}
// The pixels in both A and B; empty when they do not meet.
constexpr TRect Intersection(const TRect& A, const TRect& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
}
// The smallest rectangle that holds both A and B.
constexpr TRect Union(const TRect& A, const TRect& B) {
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
          std::max(A.Bottom, B.Bottom)};
}
// Whether A and B, neither of them empty, have a pixel in common: four comparisons.
constexpr bool MeetNotEmpty(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}
// Whether A and B have a pixel in common (never when one is empty).
constexpr bool Meet(const TRect& A, const TRect& B) {
  return MeetNotEmpty(A, B) && A.Left < A.Right && B.Left < B.Right && A.Top < A.Bottom &&
         B.Top < B.Bottom;
}
// Whether every pixel of Inner lies in Outer.
constexpr bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}
// Whether A and B are the same rectangle, edge by edge.
constexpr bool SameRect(const TRect& A, const TRect& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}
