#include "screen/window_placement.h"

#include <algorithm>
#include <cstdint>

namespace {

// Along one axis: where the client area starts so that it, with Before and After of frame,
// lies in [Start, Start + Length).
int PlaceAlong(int Start, int Length, int Wanted, int Size, int Before, int After) {
  const std::int64_t Outer = static_cast<std::int64_t>(Before) + Size + After;
  std::int64_t OuterStart = static_cast<std::int64_t>(Wanted) - Before;
  if (Outer > Length) {
    OuterStart = Start - (Outer - Length) / 2;
  } else {
    OuterStart = std::clamp<std::int64_t>(OuterStart, Start, Start + Length - Outer);
  }
  return static_cast<int>(OuterStart + Before);
}

}  // namespace

TScreenPoint PlaceWindow(const TScreenArea& Usable, TScreenPoint Wanted, int Width, int Height,
                         const TWindowFrame& Frame) {
  return {PlaceAlong(Usable.X, Usable.Width, Wanted.X, Width, Frame.Left, Frame.Right),
          PlaceAlong(Usable.Y, Usable.Height, Wanted.Y, Height, Frame.Top, Frame.Bottom)};
}
