// The client area scaled onto a full screen: where it lies for screens of each shape, sharp
// only at whole multiples, and the same pixels whichever parts are scaled.
#include "screen/scaled_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Shown is the rectangle expected in screen pixels, measured from the screen's top-left corner.
// Sharp is expected only where one frame pixel becomes a whole number of screen pixels each way,
// once included.
struct TFitCase {
  const char* Name;
  int ScreenWidth;
  int ScreenHeight;
  SDL_Rect Shown;
  bool Sharp;
};

// GoogleTest finds this overload through the type's namespace and prints the name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const TFitCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Fit : public testing::TestWithParam<TFitCase> {};

TEST_P(Fit, IsTheLargestThatKeepsTheShapeCentred) {
  const TFitCase& Case = GetParam();
  const TScaledFrame Scaled(801, 601, Case.ScreenWidth, Case.ScreenHeight);
  EXPECT_TRUE(SDL_RectEquals(&Scaled.Shown(), &Case.Shown))
      << Scaled.Shown().x << ", " << Scaled.Shown().y << ", " << Scaled.Shown().w << " x "
      << Scaled.Shown().h;
  EXPECT_EQ(Scaled.Sharp(), Case.Sharp);
}

// The tighter axis sets the scale, the other side is rounded to the nearest pixel, and half the
// room left over, rounded down, goes before the picture. At 1920 x 1080 the height limits: 801 *
// 1080 / 601 = 1439.4, so 1439 wide, and (1920 - 1439) / 2 = 240.5 gives 240. At 1024 x 768 it
// limits too, barely: 1023.6 becomes 1024, and no bar remains.
INSTANTIATE_TEST_SUITE_P(
    Screens, Fit,
    testing::Values(TFitCase{"Wide1080p", 1920, 1080, {240, 0, 1439, 1080}, false},
                    TFitCase{"FourByThree", 1024, 768, {0, 0, 1024, 768}, false},
                    TFitCase{"Tall", 1080, 1920, {0, 555, 1080, 810}, false},
                    TFitCase{"TwiceExactly", 1602, 1202, {0, 0, 1602, 1202}, true},
                    TFitCase{"TwiceWithRoomBeside", 2000, 1202, {199, 0, 1602, 1202}, true},
                    TFitCase{"Uhd4K", 3840, 2160, {480, 0, 2879, 2160}, false},
                    TFitCase{"ItsOwnSize", 801, 601, {0, 0, 801, 601}, true},
                    TFitCase{"Smaller", 640, 480, {0, 0, 640, 480}, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A frame whose every pixel differs from its neighbours.
std::vector<std::uint32_t> Pattern(int Width, int Height) {
  std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Width) * Height);
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) {
      // Steps of 37, 53 and 11 give each column its own red and each row its own green in a frame
      // of 9 x 7, so a pixel taken from the wrong place shows.
      Pixels[(static_cast<std::size_t>(Y) * Width) + X] =
          (static_cast<std::uint32_t>(X * 37 % 256) << 16U) |
          (static_cast<std::uint32_t>(Y * 53 % 256) << 8U) |
          static_cast<std::uint32_t>((X + Y) * 11 % 256);
    }
  }
  return Pixels;
}

constexpr int FrameWidth = 9;
constexpr int FrameHeight = 7;

std::vector<std::uint32_t> ScaledWhole(const TScaledFrame& Scaled,
                                       const std::vector<std::uint32_t>& Frame) {
  // Starts at zero, so whatever lies outside Shown() still reads 0 afterwards. Both strides passed
  // to Scale count pixels, not bytes.
  std::vector<std::uint32_t> Screen(
      static_cast<std::size_t>(Scaled.ScreenWidth()) * Scaled.ScreenHeight(), 0);
  Scaled.Scale(Frame.data(), FrameWidth, Screen.data(), Scaled.ScreenWidth(), Scaled.Shown());
  return Screen;
}

TEST(ScaledFrame, SharpCopiesEachPixelIntoItsSquare) {
  const std::vector<std::uint32_t> Frame = Pattern(FrameWidth, FrameHeight);
  // 31 x 21: three times the frame fills the height and leaves 4 columns, 2 on each side.
  const TScaledFrame Scaled(FrameWidth, FrameHeight, 3 * FrameWidth + 4, 3 * FrameHeight);
  ASSERT_TRUE(Scaled.Sharp());
  const std::vector<std::uint32_t> Screen = ScaledWhole(Scaled, Frame);
  for (int Y = 0; Y < Scaled.ScreenHeight(); ++Y) {
    for (int X = 0; X < Scaled.ScreenWidth(); ++X) {
      const int Column = X - Scaled.Shown().x;
      // The bars are ruled out before dividing, as -1 / 3 is 0 in C++ and would pick the first
      // frame column. With the picture at 2, screen column 6 is Column 4 and so shows frame column
      // 1.
      const std::uint32_t Expected =
          Column < 0 || Column >= 3 * FrameWidth
              ? 0
              : Frame[(static_cast<std::size_t>(Y / 3) * FrameWidth) + (Column / 3)];
      ASSERT_EQ(Screen[(static_cast<std::size_t>(Y) * Scaled.ScreenWidth()) + X], Expected)
          << "at " << X << ", " << Y;
    }
  }
}

TEST(ScaledFrame, SmoothMixesNeighboursAndKeepsFlatColoursExact) {
  std::vector<std::uint32_t> Flat(static_cast<std::size_t>(FrameWidth) * FrameHeight, 0xFF12A4C8U);
  // 17 / 7 is the smaller scale, about 2.43, so the picture is 22 x 17 and one column of the
  // screen stays zero; the loop below skips it.
  const TScaledFrame Scaled(FrameWidth, FrameHeight, 23, 17);
  ASSERT_FALSE(Scaled.Sharp());
  for (const std::uint32_t Pixel : ScaledWhole(Scaled, Flat)) {
    if (Pixel != 0) {
      ASSERT_EQ(Pixel, 0xFF12A4C8U);
    }
  }
  // Black beside white: the pixels between mix the two.
  for (int Y = 0; Y < FrameHeight; ++Y) {
    for (int X = 0; X < FrameWidth; ++X) {
      Flat[(static_cast<std::size_t>(Y) * FrameWidth) + X] = X < 4 ? 0xFF000000U : 0xFFFFFFFFU;
    }
  }
  const std::vector<std::uint32_t> Screen = ScaledWhole(Scaled, Flat);
  bool Mixed = false;
  for (const std::uint32_t Pixel : Screen) {
    const std::uint32_t Red = (Pixel >> 16U) & 0xFFU;
    // Multiplying by 0x010101 repeats Red in all three colour bytes: 0x80 gives 0xFF808080. A mix
    // thus counts only if the channels agree and the top byte is still 0xFF.
    Mixed = Mixed || (Red > 0 && Red < 255 && Pixel == (0xFF000000U | Red * 0x010101U));
  }
  EXPECT_TRUE(Mixed) << "grey between black and white";
}

// The presenter scales only what changed: every part must come out as the whole does.
TEST(ScaledFrame, PartsComeOutAsTheWholeAndCoverWhatAChangeTouches) {
  // One smooth size, one of exactly three times, and one with wide bars, where the picture is 17
  // wide on a screen of 40.
  for (const auto& [Width, Height] : {std::pair{23, 17}, std::pair{27, 21}, std::pair{40, 13}}) {
    SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
    const TScaledFrame Scaled(FrameWidth, FrameHeight, Width, Height);
    std::vector<std::uint32_t> Frame = Pattern(FrameWidth, FrameHeight);
    std::vector<std::uint32_t> Screen = ScaledWhole(Scaled, Frame);
    // Change one frame pixel, and scale only the part it touches.
    const SDL_Rect Change{4, 3, 1, 1};
    Frame[(3 * FrameWidth) + 4] = 0xFFFFFFFFU;
    // When smoothing, a frame pixel also colours screen pixels beyond its own square. A part too
    // small would leave old colours in Screen, and the comparison with a fresh whole would fail.
    const SDL_Rect Part = Scaled.ShownPart(Change);
    Scaled.Scale(Frame.data(), FrameWidth, Screen.data(), Width, Part);
    EXPECT_EQ(Screen, ScaledWhole(Scaled, Frame));
  }
}

TEST(ScaledFrame, ShownPartsStayWithinTheFrameOnTheScreen) {
  // The picture covers columns 11 to 27 and all 13 rows. The last frame pixel's part must end
  // right at those edges: further would reach into the bar or below the last row, less would leave
  // an edge unscaled.
  const TScaledFrame Scaled(FrameWidth, FrameHeight, 40, 13);
  const SDL_Rect All = Scaled.ShownPart({0, 0, FrameWidth, FrameHeight});
  EXPECT_TRUE(SDL_RectEquals(&All, &Scaled.Shown()));
  const SDL_Rect Corner = Scaled.ShownPart({FrameWidth - 1, FrameHeight - 1, 1, 1});
  EXPECT_EQ(Corner.x + Corner.w, Scaled.Shown().x + Scaled.Shown().w);
  EXPECT_EQ(Corner.y + Corner.h, Scaled.Shown().y + Scaled.Shown().h);
}

}  // namespace
