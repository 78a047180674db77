// The canvas's record of what changed: random sequences of drawing compared pixel by pixel with
// a plain canvas that always draws in full, and the recorded rectangles checked against every
// pixel that changed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "support/case_names.h"
#include "support/random_painter.h"

namespace {

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

constexpr int FieldWidth = 24;
constexpr int FieldHeight = 16;

// A canvas as simple as it can be: every draw goes pixel by pixel over the whole source.
struct TPlainCanvas {
  int Width = FieldWidth;
  int Height = FieldHeight;
  std::vector<TColor> Pixels = std::vector<TColor>(std::size_t{FieldWidth} * FieldHeight, clBlack);

  void Set(std::int64_t X, std::int64_t Y, TColor Color) {
    if (X >= 0 && Y >= 0 && X < Width && Y < Height) {
      Pixels[static_cast<std::size_t>(Y * Width + X)] = Color;
    }
  }
  void Fill(const TRect& Rect, TColor Color) {
    for (std::int64_t Y = Rect.Top; Y < Rect.Bottom; ++Y) {
      for (std::int64_t X = Rect.Left; X < Rect.Right; ++X) {
        Set(X, Y, Color);
      }
    }
  }
  void Draw(int X, int Y, const TBitmap& Source) {
    for (int SourceY = 0; SourceY < Source.Height(); ++SourceY) {
      for (int SourceX = 0; SourceX < Source.Width(); ++SourceX) {
        const TColor Color = Source.Scanlines()[static_cast<std::size_t>(SourceY) *
                                                    static_cast<std::size_t>(Source.Width()) +
                                                static_cast<std::size_t>(SourceX)];
        if (!Source.Transparent || Color != Source.TransparentColor) {
          Set(std::int64_t{X} + SourceX, std::int64_t{Y} + SourceY, Color);
        }
      }
    }
  }
};

// Keeps a copy of a bitmap as it was at some change count, as a window showing it does, and
// checks that the rectangles recorded since cover every pixel that changed since.
class TChangeWatcher {
 public:
  explicit TChangeWatcher(const TBitmap& Watched)
      : FWatched(Watched), FSeen(Watched.Scanlines()), FSeenCount(Watched.ChangeCount()) {}

  void Check() {
    const std::optional<std::span<const TRect>> Changes = FWatched.ChangesSince(FSeenCount);
    if (Changes) {
      for (const TRect& Change : *Changes) {
        ASSERT_TRUE(Change.Left >= 0 && Change.Top >= 0 && Change.Right <= FWatched.Width() &&
                    Change.Bottom <= FWatched.Height() && Change.Left < Change.Right &&
                    Change.Top < Change.Bottom)
            << "recorded rectangle " << Change.Left << ", " << Change.Top << " - " << Change.Right
            << ", " << Change.Bottom << " is not a part of the bitmap";
      }
      ASSERT_EQ(FSeen.size(), FWatched.Scanlines().size());
      for (int Y = 0; Y < FWatched.Height(); ++Y) {
        for (int X = 0; X < FWatched.Width(); ++X) {
          const auto I =
              (static_cast<std::size_t>(Y) * static_cast<std::size_t>(FWatched.Width())) +
              static_cast<std::size_t>(X);
          if (FSeen[I] == FWatched.Scanlines()[I]) {
            continue;
          }
          bool Covered = false;
          for (const TRect& Change : *Changes) {
            Covered = Covered || (X >= Change.Left && X < Change.Right && Y >= Change.Top &&
                                  Y < Change.Bottom);
          }
          ASSERT_TRUE(Covered) << "pixel " << X << ", " << Y
                               << " changed outside every recorded rectangle";
        }
      }
    }
    FSeen = FWatched.Scanlines();
    FSeenCount = FWatched.ChangeCount();
  }

 private:
  const TBitmap& FWatched;
  std::vector<TColor> FSeen;
  std::uint64_t FSeenCount;
};

// An opaque picture drawn again and again at a few places, each clipped at another edge (or at
// all of them), as the game draws its background; and transparent sprites drawn anywhere.
struct TSource {
  int Width;
  int Height;
  bool Transparent;
  std::vector<std::array<int, 2>> Places;
};
const std::array<TSource, 5> Sources{{
    {FieldWidth, FieldHeight, false, {{0, 0}, {-1, 0}, {0, 2}}},
    {10, 7, false, {{-3, -2}, {FieldWidth - 4, FieldHeight - 3}, {-2, 9}, {19, -1}, {7, 4}}},
    {FieldWidth + 6, FieldHeight + 4, false, {{-3, -2}, {-6, -4}, {0, 0}}},
    {5, 4, true, {}},
    {6, 3, true, {}},
}};

class TRandomDrawing {
 public:
  explicit TRandomDrawing(unsigned Seed)
      : FPaint({clBlack, clWhite, RGBToColor(200, 0, 0), RGBToColor(0, 0, 200)}, Seed) {
    for (std::size_t I = 0; I < Sources.size(); ++I) {
      FBitmaps[I] = MakeSource(Sources[I]);
    }
  }

  void Run(int Steps) {
    TChangeWatcher Watcher(FField);
    for (int Step = 0; Step < Steps; ++Step) {
      SCOPED_TRACE("step " + std::to_string(Step));
      DoOne();
      ASSERT_EQ(FField.Scanlines(), FPlain.Pixels);
      const int X = FPaint.Between(0, FieldWidth - 1);
      const int Y = FPaint.Between(0, FieldHeight - 1);
      ASSERT_EQ(FField.Canvas.Pixels(X, Y),
                FPlain.Pixels[static_cast<std::size_t>(Y * FieldWidth + X)]);
      if (FPaint.Between(0, 2) == 0) {
        Watcher.Check();
        if (testing::Test::HasFatalFailure()) {
          return;
        }
      }
    }
    Watcher.Check();
  }

 private:
  TRect AnyRect() {
    const int Left = FPaint.Between(-4, FieldWidth + 2);
    const int Top = FPaint.Between(-4, FieldHeight + 2);
    return {Left, Top, Left + FPaint.Between(-1, 12), Top + FPaint.Between(-1, 9)};
  }

  std::unique_ptr<TBitmap> MakeSource(const TSource& Kind) {
    auto Bitmap = std::make_unique<TBitmap>(Kind.Width, Kind.Height);
    FPaint.Paint(*Bitmap);
    Bitmap->Transparent = Kind.Transparent;
    Bitmap->TransparentColor = clBlack;
    return Bitmap;
  }

  void DoOne() {
    const auto Which = FPaint.AnyIndex(Sources.size());
    TBitmap& Source = *FBitmaps[Which];
    switch (FPaint.Between(0, 19)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 7: {  // draw, at one of its places when it has some
        const auto& Places = Sources[Which].Places;
        int X = FPaint.Between(-8, FieldWidth + 2);
        int Y = FPaint.Between(-6, FieldHeight + 2);
        if (!Places.empty() && FPaint.Between(0, 3) != 0) {
          const auto& Place = Places[FPaint.AnyIndex(Places.size())];
          X = Place[0];
          Y = Place[1];
        }
        FField.Canvas.Draw(X, Y, Source);
        FPlain.Draw(X, Y, Source);
        return;
      }
      case 8:
      case 9: {  // fill
        const TRect Rect = AnyRect();
        FField.Canvas.Brush.Color = FPaint.AnyColor();
        FField.Canvas.FillRect(Rect);
        FPlain.Fill(Rect, FField.Canvas.Brush.Color);
        return;
      }
      case 10:
      case 11: {  // pixel
        const int X = FPaint.Between(0, FieldWidth - 1);
        const int Y = FPaint.Between(0, FieldHeight - 1);
        const TColor Color = FPaint.AnyColor();
        FField.Canvas.SetPixel(X, Y, Color);
        FPlain.Set(X, Y, Color);
        return;
      }
      case 12:  // a pixel of the source changes
        Source.Canvas.SetPixel(FPaint.Between(0, Source.Width() - 1),
                               FPaint.Between(0, Source.Height() - 1),
                               FPaint.AnyColor() ^ 0x010101U);
        return;
      case 13: {  // a part of the source is filled, or drawn over
        Source.Canvas.Brush.Color = FPaint.AnyColor();
        Source.Canvas.FillRect(AnyRect());
        return;
      }
      case 14:  // the source is drawn over with another
        Source.Canvas.Draw(FPaint.Between(-3, 3), FPaint.Between(-3, 3), *FBitmaps[3]);
        return;
      case 15:  // the source turns transparent, or back
        Source.Transparent = !Source.Transparent;
        return;
      case 16:  // the source is replaced by a new one (often at the same address)
        FBitmaps[Which].reset();
        FBitmaps[Which] = MakeSource(Sources[Which]);
        return;
      case 17:  // the source is resized (all black again)
        Source.SetSize(Source.Width(), Source.Height());
        return;
      case 18:  // the field is cleared by resizing it
        if (FPaint.Between(0, 4) == 0) {
          FField.SetSize(FieldWidth, FieldHeight);
          FPlain.Pixels.assign(FPlain.Pixels.size(), clBlack);
        }
        return;
      default:  // the whole field is filled
        FField.Canvas.Brush.Color = FPaint.AnyColor();
        FField.Canvas.FillRect({0, 0, FieldWidth, FieldHeight});
        FPlain.Fill({0, 0, FieldWidth, FieldHeight}, FField.Canvas.Brush.Color);
        return;
    }
  }

  test_support::RandomPainter FPaint;
  std::array<std::unique_ptr<TBitmap>, Sources.size()> FBitmaps;
  TBitmap FField{FieldWidth, FieldHeight};
  TPlainCanvas FPlain;
};

class RandomDrawing : public testing::TestWithParam<unsigned> {};

TEST_P(RandomDrawing, MatchesAPlainCanvasAndRecordsEveryChangedPixel) {
  TRandomDrawing(GetParam()).Run(2000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomDrawing, testing::Range(1U, 13U));

// ---------------------------------------------------------------------------------------------
// What is recorded

std::vector<std::array<int, 4>> Edges(std::optional<std::span<const TRect>> Changes) {
  std::vector<std::array<int, 4>> Result;
  for (const TRect& Change : Changes.value()) {
    Result.push_back({Change.Left, Change.Top, Change.Right, Change.Bottom});
  }
  return Result;
}

TBitmap& Filled(TBitmap& Bitmap, TColor Color) {
  Bitmap.Canvas.Brush.Color = Color;
  Bitmap.Canvas.FillRect({0, 0, Bitmap.Width(), Bitmap.Height()});
  return Bitmap;
}

// A frame of the game: the background drawn over the whole field, then sprites; the next frame
// draws the background again.
struct TFrames {
  TBitmap Field{FieldWidth, FieldHeight};
  TBitmap Background{FieldWidth, FieldHeight};
  TBitmap Sprite{4, 3};
  TBitmap Tile{4, 3};
  TFrames() {
    Filled(Background, RGBToColor(10, 20, 30));
    Background.Canvas.SetPixel(5, 5, clWhite);
    Filled(Sprite, clWhite);
    Sprite.Transparent = true;
    Filled(Tile, clWhite);
    Field.Canvas.Draw(0, 0, Background);
  }
};

TEST(CanvasChanges, TheBackgroundDrawnAgainCopiesBackOnlyWhereSpritesWere) {
  TFrames Frames;
  Frames.Field.Canvas.Draw(2, 1, Frames.Sprite);
  Frames.Field.Canvas.Draw(-1, 14, Frames.Sprite);
  const std::uint64_t Before = Frames.Field.ChangeCount();
  Frames.Field.Canvas.Draw(0, 0, Frames.Background);
  EXPECT_EQ(Frames.Field.Scanlines(), Frames.Background.Scanlines());
  EXPECT_EQ(Edges(Frames.Field.ChangesSince(Before)),
            (std::vector<std::array<int, 4>>{{2, 1, 6, 4}, {0, 14, 3, 16}}));
  // Nothing changed since: drawing it once more writes nothing.
  const std::uint64_t Redrawn = Frames.Field.ChangeCount();
  Frames.Field.Canvas.Draw(0, 0, Frames.Background);
  EXPECT_EQ(Frames.Field.ChangeCount(), Redrawn);
}

// A picture at rest (the figure) that a sprite (a key) lay over in the last frame: drawn again
// only where the key was, and the key's old place copied back; the rest of it stays as it is.
TEST(CanvasChanges, APictureAtRestIsDrawnAgainOnlyWhereAnotherLayOverIt) {
  TFrames Frames;
  TBitmap Figure{8, 8};
  Filled(Figure, clWhite);
  Figure.Canvas.Brush.Color = RGBToColor(200, 0, 0);
  Figure.Canvas.FillRect({1, 1, 7, 7});
  Figure.Transparent = true;
  TBitmap Key{4, 3};
  Filled(Key, RGBToColor(0, 0, 200));
  Key.Transparent = true;  // drawn as a sprite, never as the background
  Frames.Field.Canvas.Draw(2, 2, Figure);
  Frames.Field.Canvas.Draw(4, 4, Key);
  const std::uint64_t Before = Frames.Field.ChangeCount();
  Frames.Field.Canvas.Draw(0, 0, Frames.Background);
  Frames.Field.Canvas.Draw(2, 2, Figure);
  Frames.Field.Canvas.Draw(12, 4, Key);
  EXPECT_EQ(Edges(Frames.Field.ChangesSince(Before)),
            (std::vector<std::array<int, 4>>{{4, 4, 8, 7}, {4, 4, 8, 7}, {12, 4, 16, 7}}));
  TBitmap Expected{FieldWidth, FieldHeight};
  Expected.Canvas.Draw(0, 0, Frames.Background);
  Expected.Canvas.Draw(2, 2, Figure);
  Expected.Canvas.Draw(12, 4, Key);
  EXPECT_EQ(Frames.Field.Scanlines(), Expected.Scanlines());
}

// Large sprites over each other owe together more than the field's area, counted one by one,
// while they cover only part of it: the background drawn again copies back only their places.
TEST(CanvasChanges, OverlappingLargeSpritesAreCopiedBackNotTheWholeField) {
  TFrames Frames;
  TBitmap Large{FieldWidth - 4, FieldHeight - 4};
  Filled(Large, RGBToColor(0, 90, 0));
  Large.Transparent = true;
  for (int I = 0; I < 3; ++I) {
    Frames.Field.Canvas.Draw(I, I, Large);
  }
  const std::uint64_t Before = Frames.Field.ChangeCount();
  Frames.Field.Canvas.Draw(0, 0, Frames.Background);
  EXPECT_EQ(Frames.Field.Scanlines(), Frames.Background.Scanlines());
  const std::optional<std::span<const TRect>> Changes = Frames.Field.ChangesSince(Before);
  ASSERT_TRUE(Changes.has_value());
  for (const TRect& Change : *Changes) {
    EXPECT_LT(Area(Change), std::int64_t{FieldWidth} * FieldHeight);
  }
}

// Cases where the background drawn again must be drawn in full: the whole field is recorded.
struct TFullRedraw {
  const char* Name;
  void (*Between)(TFrames& Frames);
};

const std::array<TFullRedraw, 5> FullRedraws{{
    {"BackgroundChanged", [](TFrames& F) { F.Background.Canvas.SetPixel(0, 0, clBlack); }},
    {"BackgroundReloaded", [](TFrames& F) { F.Background.SetSize(FieldWidth, FieldHeight); }},
    {"AnotherPictureDrawnWholeSince", [](TFrames& F) { F.Field.Canvas.Draw(7, 7, F.Tile); }},
    {"FieldResized", [](TFrames& F) { F.Field.SetSize(FieldWidth, FieldHeight); }},
    {"BackgroundTransparent",
     [](TFrames& F) {
       F.Background.Transparent = true;
       F.Background.TransparentColor = clWhite;
       F.Field.Canvas.Draw(0, 0, F.Background);
       F.Background.Transparent = false;
     }},
}};

class FullRedraw : public testing::TestWithParam<TFullRedraw> {};

TEST_P(FullRedraw, DrawsTheWholePictureAgain) {
  TFrames Frames;
  Frames.Field.Canvas.Draw(2, 1, Frames.Sprite);
  GetParam().Between(Frames);
  const std::uint64_t Before = Frames.Field.ChangeCount();
  Frames.Field.Canvas.Draw(0, 0, Frames.Background);
  EXPECT_EQ(Frames.Field.Scanlines(), Frames.Background.Scanlines());
  EXPECT_EQ(Frames.Field.ChangesSince(Before), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullRedraw, testing::ValuesIn(FullRedraws),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CanvasChanges, CountsOfTheBitmapOnlyAreKnown) {
  TBitmap Bitmap(3, 3);
  const std::uint64_t Now = Bitmap.ChangeCount();
  EXPECT_EQ(Edges(Bitmap.ChangesSince(Now)), (std::vector<std::array<int, 4>>{}));
  EXPECT_EQ(Bitmap.ChangesSince(Now + 1), std::nullopt);
  Bitmap.Canvas.SetPixel(1, 2, clWhite);
  Bitmap.Canvas.FillRect({-5, -5, 2, 1});
  Bitmap.Canvas.FillRect({2, 2, 1, 9});  // empty: nothing recorded
  EXPECT_EQ(Edges(Bitmap.ChangesSince(Now)),
            (std::vector<std::array<int, 4>>{{1, 2, 2, 3}, {0, 0, 2, 1}}));
}

TEST(CanvasChanges, LongForgottenChangesAreUnknown) {
  TBitmap Bitmap(3, 3);
  const std::uint64_t Start = Bitmap.ChangeCount();
  for (int I = 0; I < 5000; ++I) {
    Bitmap.Canvas.SetPixel(I % 3, 0, clWhite);
  }
  EXPECT_EQ(Bitmap.ChangesSince(Start), std::nullopt);
  const std::uint64_t Recent = Bitmap.ChangeCount() - 1;
  EXPECT_EQ(Edges(Bitmap.ChangesSince(Recent)),
            (std::vector<std::array<int, 4>>{{4999 % 3, 0, 4999 % 3 + 1, 1}}));
}

}  // namespace
