/*
 * Fits a frame of 32-bit pixels into a screen, centred in its own shape, and resamples it there.
 * The constructor settles the shown rectangle and whether every pixel scales by one whole factor,
 * then builds one table of samples for the columns and one for the rows. ShownPart turns a changed
 * part of the frame into the screen area to rewrite, and Scale fills such an area from the tables
 * without changing the object.
 */
#include "screen/scaled_frame.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The two pixels A and B mixed, B weighing Weight out of 256; channels two at a time.
std::uint32_t Mix(std::uint32_t A, std::uint32_t B, std::uint32_t Weight) {
  // The weights add up to 256, so a channel's sum is at most 255 * 256 and never spills into its
  // neighbour.
  const std::uint32_t Keep = 256 - Weight;
  const std::uint32_t RedBlue =
      (((A & 0x00FF00FFU) * Keep + (B & 0x00FF00FFU) * Weight) >> 8U) & 0x00FF00FFU;
  // Shifted down before the products, these two channels end up in their own places and need no
  // shift back.
  const std::uint32_t AlphaGreen =
      ((((A >> 8U) & 0x00FF00FFU) * Keep + ((B >> 8U) & 0x00FF00FFU) * Weight)) & 0xFF00FF00U;
  return RedBlue | AlphaGreen;
}

}  // namespace

TScaledFrame::TScaledFrame(int Width, int Height, int ScreenWidth, int ScreenHeight)
    : FWidth(Width), FHeight(Height), FScreenWidth(ScreenWidth), FScreenHeight(ScreenHeight) {
  // The larger side that fits, the other one in the frame's shape, rounded to the nearest.
  const std::int64_t W = Width;
  const std::int64_t H = Height;
  const std::int64_t SW = ScreenWidth;
  const std::int64_t SH = ScreenHeight;
  int ShownWidth = ScreenWidth;
  int ShownHeight = ScreenHeight;
  // Compares the shapes without dividing: 640 x 480 on 1920 x 1080 gives 921600 > 691200, so the
  // height fills and the width becomes 1440, with 240 columns left at each side.
  if (SW * H <= SH * W) {
    ShownHeight = static_cast<int>(std::max<std::int64_t>(1, ((2 * SW * H) + W) / (2 * W)));
  } else {
    ShownWidth = static_cast<int>(std::max<std::int64_t>(1, ((2 * SH * W) + H) / (2 * H)));
  }
  FSharp = ShownWidth % Width == 0 && ShownHeight % Height == 0 &&
           ShownWidth / Width == ShownHeight / Height;
  FShown = {(ScreenWidth - ShownWidth) / 2, (ScreenHeight - ShownHeight) / 2, ShownWidth,
            ShownHeight};
  FColumns = Samples(Width, ShownWidth, FSharp);
  FRows = Samples(Height, ShownHeight, FSharp);
}

std::vector<TScaledFrame::TSample> TScaledFrame::Samples(int FrameSize, int ShownSize, bool Sharp) {
  std::vector<TSample> Taken(static_cast<std::size_t>(ShownSize));
  for (int At = 0; At < ShownSize; ++At) {
    TSample& Sample = Taken[static_cast<std::size_t>(At)];
    if (Sharp) {
      Sample = {At / (ShownSize / FrameSize), At / (ShownSize / FrameSize), 0};
      continue;
    }
    // The screen pixel's centre in the frame: (At + 1/2) * FrameSize / ShownSize - 1/2.
    const std::int64_t Numerator =
        (((2 * std::int64_t{At}) + 1) * FrameSize) - std::int64_t{ShownSize};
    const std::int64_t Denominator = 2 * std::int64_t{ShownSize};
    // Rounds down for negatives too, where plain division would round towards zero, so Weight
    // stays within 0 to 255. For 2 pixels shown on 3, the middle one has 3 / 6: First 0, Weight
    // 128.
    std::int64_t First =
        Numerator >= 0 ? Numerator / Denominator : -((-Numerator + Denominator - 1) / Denominator);
    std::int64_t Weight = ((Numerator - (First * Denominator)) * 256) / Denominator;
    // Centres beyond the outermost frame pixels' centres take the edge pixel alone, so no sample
    // reads outside the frame.
    if (First < 0) {
      First = 0;
      Weight = 0;
    }
    if (First >= FrameSize - 1) {
      First = FrameSize - 1;
      Weight = 0;
    }
    Sample = {static_cast<int>(First),
              static_cast<int>(std::min<std::int64_t>(First + 1, FrameSize - 1)),
              static_cast<std::uint32_t>(Weight)};
  }
  return Taken;
}

SDL_Rect TScaledFrame::ShownPart(const SDL_Rect& Part) const {
  // Frame pixel P covers the screen's [P * Shown / Frame, (P + 1) * Shown / Frame); a smoothed
  // one reaches its neighbours' too.
  const int Reach = FSharp ? 0 : 1;
  const auto Low = [](int P, int Shown, int Frame) {
    return static_cast<int>((std::int64_t{P} * Shown) / Frame);
  };
  const auto High = [](int P, int Shown, int Frame) {
    // Rounds up where Low rounds down, so screen pixels only partly covered are included.
    return static_cast<int>(((std::int64_t{P} * Shown) + Frame - 1) / Frame);
  };
  const int Left = std::max(0, Low(Part.x - Reach, FShown.w, FWidth));
  const int Top = std::max(0, Low(Part.y - Reach, FShown.h, FHeight));
  const int Right = std::min(FShown.w, High(Part.x + Part.w + Reach, FShown.w, FWidth));
  const int Bottom = std::min(FShown.h, High(Part.y + Part.h + Reach, FShown.h, FHeight));
  return {FShown.x + Left, FShown.y + Top, std::max(0, Right - Left), std::max(0, Bottom - Top)};
}

void TScaledFrame::Scale(const std::uint32_t* Frame, int FrameStride, std::uint32_t* Screen,
                         int ScreenStride, const SDL_Rect& Part) const {
  SDL_Rect Within;
  // Beyond skipping empty work, this keeps the table indices below in range, as the tables cover
  // only FShown.
  if (SDL_IntersectRect(&Part, &FShown, &Within) != SDL_TRUE) {
    return;
  }
  const auto Row = [&](int FrameRow) {
    return Frame + (static_cast<std::ptrdiff_t>(FrameRow) * FrameStride);
  };
  for (int Y = Within.y; Y < Within.y + Within.h; ++Y) {
    const TSample& Down = FRows[static_cast<std::size_t>(Y - FShown.y)];
    const std::uint32_t* Upper = Row(Down.First);
    const std::uint32_t* Lower = Row(Down.Second);
    std::uint32_t* To = Screen + (static_cast<std::ptrdiff_t>(Y) * ScreenStride);
    for (int X = Within.x; X < Within.x + Within.w; ++X) {
      const TSample& Across = FColumns[static_cast<std::size_t>(X - FShown.x)];
      if (FSharp) {
        To[X] = Upper[Across.First];
        continue;
      }
      const std::uint32_t Top = Mix(Upper[Across.First], Upper[Across.Second], Across.Weight);
      const std::uint32_t Bottom = Mix(Lower[Across.First], Lower[Across.Second], Across.Weight);
      To[X] = Mix(Top, Bottom, Down.Weight);
    }
  }
}
