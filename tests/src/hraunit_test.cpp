/*
 * Exercises the figure, the key and the whole game against real bitmaps on an in-memory canvas,
 * comparing positions, speeds, frames, exceptions and pixels with worked values. Sprite tests
 * build a figure and a key directly, while game tests build a THra in Playfield and reach its
 * figure and keys through THraAccess. Objects that load pictures must be created while a
 * PictureDirectory is alive, since it supplies the working directory. The random generator is
 * shared state, so tests whose result depends on draws seed it just before them. Most behaviours
 * are tables of before and after states run through one parameterised body.
 */
#include "hraunit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "fixture_pictures.h"
#include "runtime/random.h"
#include "support/case_names.h"

namespace {

// Table cases print as their names in test listings.
using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

using fixture::BrokenFile;
using fixture::ColorOf;
using fixture::Defect;
using fixture::FilesInCreationOrder;
using fixture::MessageBoxRecorder;
using fixture::PictureDirectory;
using fixture::Pictures;

// Fixed, so that the draws repeat from run to run. The slot order test sets it a second time to
// replay the draws that made the game's keys.
constexpr std::uint32_t Seed = 20240607;

const TColor Background = ColorOf(fixture::BackgroundColour);
const TColor Figure = ColorOf(fixture::FigureColour);
const TColor Magenta = ColorOf(fixture::TransparentColour);

// Valid for frames 0 to 3. The checked at() throws for anything else, including a negative frame,
// which the cast turns into a huge index.
TColor FrameColour(Integer Faza) {
  return ColorOf(fixture::KeyFrameColours.at(static_cast<std::size_t>(Faza.Value())));
}

// Position and speed of a sprite.
struct Motion {
  int X = 0;
  int Y = 0;
  int DX = 0;
  int DY = 0;
  // Compares all four values at once, so a case fails if a move disturbs the axis it should leave
  // alone. The stream operator below gives readable failure messages.
  friend bool operator==(const Motion&, const Motion&) = default;
  friend std::ostream& operator<<(std::ostream& Out, const Motion& M) {
    return Out << "{X " << M.X << ", Y " << M.Y << ", DX " << M.DX << ", DY " << M.DY << "}";
  }
};

// A template because the figure and the key both offer X, Y, DX and DY. Value() unwraps them to
// plain int, so a Motion stays valid after its sprite is gone.
template <class TSprite>
Motion MotionOf(const TSprite& Sprite) {
  return {Sprite.X.Value(), Sprite.Y.Value(), Sprite.DX.Value(), Sprite.DY.Value()};
}

// Leaves size and animation frame as they are; a test that depends on the frame must set Faza
// itself.
template <class TSprite>
void SetMotion(TSprite& Sprite, const Motion& M) {
  Sprite.X = M.X;
  Sprite.Y = M.Y;
  Sprite.DX = M.DX;
  Sprite.DY = M.DY;
}

// Where the tests hold the figure in the air, and the catch point that gives with a 20 x 30
// figure: the middle of its right edge.
constexpr int HeldX = 380;
constexpr int HeldY = 285;
// With the default figure this is 380 + 20 = 400 across and 285 + 30 / 2 = 300 down. Key positions
// in the catch tests are offsets from this point.
constexpr int CatchX = HeldX + fixture::FigureWidth;
constexpr int CatchY = HeldY + fixture::FigureHeight / 2;

// A game on an 800 x 600 canvas, built from a fixed seed.
struct Playfield {
  // Members are destroyed in reverse order, so Hra goes first, while the canvas it was created
  // with still exists. Keep Field above it.
  TBitmap Field{800, 600};
  TTimer Timer;
  std::unique_ptr<THra> Hra;

  explicit Playfield(const Pictures& Set = Pictures{}) {
    // Lives until the constructor returns, so the files are there for Create and gone before the
    // first tick. A game that read a picture later would fail in these tests.
    const PictureDirectory Directory(Set);
    // Must come before Create, because the keys draw their starting values while they are being
    // made.
    SetRandSeed(Seed);
    Hra = THra::Create(Field.Canvas);
  }

  // Const, yet it hands out a mutable figure: a const unique_ptr does not make the object it
  // points to const. The helpers below rely on this to change sprites through a const Playfield.
  [[nodiscard]] TFimbo& Fimbo() const { return THraAccess::Fimbo(*Hra); }
  [[nodiscard]] std::vector<std::unique_ptr<TKluc>>& Keys() const { return THraAccess::Kluc(*Hra); }
  [[nodiscard]] TKluc& Key(std::size_t Slot) const { return *Keys().at(Slot); }
  [[nodiscard]] TColor Pixel(int X, int Y) const { return Field.Canvas.Pixels(X, Y); }

  // With zero speed and no word a tick leaves the figure here, so the catch point stays at (400,
  // 300). Gravity is a separate call, Gravitacia, which tests make when they want it.
  void HoldFigure() const { SetMotion(Fimbo(), {HeldX, HeldY, 0, 0}); }
  // Lines the keys up along the top, clear of each other and of the figure; each moves right
  // by 2 a tick.
  void ParkKeys() const {
    // Slot 0 starts at X 40 and slot 9 at 40 + 70 * 9 = 670, ending at 700. Keys 30 wide leave
    // gaps of 40, and at Y 20 they are far above the catch point.
    for (std::size_t Slot = 0; Slot < Keys().size(); ++Slot) {
      SetMotion(Key(Slot), {40 + 70 * static_cast<int>(Slot), 20, 1, 0});
    }
  }
  // The default empty word changes no speed, so a bare Tik() shows motion, catching and drawing
  // without steering.
  void Tik(const std::string& Word = "") { Hra->Tik(Word, Timer); }
};

// One figure and one key on an 800 x 600 canvas, without a game.
struct Sprites {
  TBitmap Field{800, 600};
  // Must stay above Fimbo and Key: members are initialised in declaration order, and both sprites
  // need the picture files in the working directory when they are constructed.
  PictureDirectory Directory;
  TFimbo Fimbo{Field.Canvas};
  TKluc Key{Field.Canvas};
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique
// within a suite, so each case's Name must keep to that.
template <class TCase>
std::string CaseName(const ::testing::TestParamInfo<TCase>& Info) {
  return Info.param.Name;
}

// ---------------------------------------------------------------------------------------------
// TFimbo

TEST(TFimboCreate, StandsOnTheFixedFloorInTheBottomLeftCorner) {
  Pictures Set;
  // A size other than the default 20 x 30 shows that W and H come from the picture file rather
  // than from a constant.
  Set.Fimbo = fixture::Sprite(24, 40, fixture::FigureColour);
  // The floor is the field's height 600, whatever the canvas's height.
  TBitmap Field(800, 500);
  const PictureDirectory Directory(Set);
  const TFimbo Fimbo(Field.Canvas);
  EXPECT_EQ(Fimbo.W, 24);
  EXPECT_EQ(Fimbo.H, 40);
  // 600 - 40 = 560. Measured from this canvas's own height of 500 it would be 460, so the two
  // rules cannot be confused.
  EXPECT_EQ(MotionOf(Fimbo), (Motion{0, 560, 0, 0}));
}

struct PohybCase {
  std::string Name;
  std::string Word;
  Motion Before;
  Motion After;
};

class TFimboPohyb : public ::testing::TestWithParam<PohybCase> {};

// A 20 x 30 figure on the 800 x 600 canvas: it touches the right edge at X = 780 and the floor
// at Y = 570.
TEST_P(TFimboPohyb, AppliesTheWordStopsOutwardMotionThenMoves) {
  const PohybCase& Case = GetParam();
  Sprites Scene;
  SetMotion(Scene.Fimbo, Case.Before);
  Scene.Fimbo.Pohyb(Case.Word);
  EXPECT_EQ(MotionOf(Scene.Fimbo), Case.After);
}

// Each row follows word, edge stop, move. In RightEdgeStopsRightwardSpeed the word raises DX from
// 4 to 5, the edge at 780 then clears it, and X stays. At 779 the edge is not yet touched, so the
// full speed applies and X becomes 779 + 3 = 782. Beyond an edge only outward speed is cleared,
// which is what lets the figure steer back.
INSTANTIATE_TEST_SUITE_P(
    Table, TFimboPohyb,
    ::testing::Values(
        PohybCase{"VpravoSpeedsUpRightward", "vpravo", {100, 300, 0, 0}, {101, 300, 1, 0}},
        PohybCase{"VlavoSpeedsUpLeftward", "vlavo", {100, 300, 2, 0}, {101, 300, 1, 0}},
        PohybCase{"HoreSpeedsUpUpward", "hore", {100, 300, 0, 0}, {100, 299, 0, -1}},
        PohybCase{"DoleSpeedsUpDownward", "dole", {100, 300, 3, 2}, {103, 303, 3, 3}},
        PohybCase{"ZiadnyDecaysRightSpeedOnly", "ziadny", {100, 300, 3, -2}, {102, 298, 2, -2}},
        PohybCase{"ZiadnyDecaysLeftSpeedOnly", "ziadny", {100, 300, -3, 2}, {98, 302, -2, 2}},
        PohybCase{"ZiadnyKeepsZeroSpeed", "ziadny", {100, 300, 0, -2}, {100, 298, 0, -2}},
        PohybCase{"EmptyWordChangesNoSpeed", "", {100, 300, 2, -1}, {102, 299, 2, -1}},
        PohybCase{"WordsAreCaseSensitive", "Vpravo", {100, 300, 0, 0}, {100, 300, 0, 0}},
        PohybCase{"RightEdgeStopsRightwardSpeed", "vpravo", {780, 300, 4, 0}, {780, 300, 0, 0}},
        PohybCase{"RightStopLooksAtPositionBeforeMove", "", {779, 300, 3, 0}, {782, 300, 3, 0}},
        PohybCase{"LeftEdgeStopsLeftwardSpeed", "vlavo", {0, 300, 0, 0}, {0, 300, 0, 0}},
        PohybCase{"LeftEdgeLetsFigureMoveRight", "vpravo", {0, 300, 0, 0}, {1, 300, 1, 0}},
        PohybCase{"TopEdgeStopsUpwardSpeed", "hore", {100, 0, 0, 0}, {100, 0, 0, 0}},
        PohybCase{"FloorStopsDownwardSpeed", "dole", {100, 570, 0, 0}, {100, 570, 0, 0}},
        PohybCase{"CornerStopsBothAxes", "", {0, 0, -2, -3}, {0, 0, 0, 0}},
        // Right edge at 795 with speed 10: it ends at 805, then stays there.
        PohybCase{"OvershootsFrom795To805", "vpravo", {775, 300, 9, 0}, {785, 300, 10, 0}},
        PohybCase{"StaysAt805WithVpravoHeld", "vpravo", {785, 300, 10, 0}, {785, 300, 0, 0}},
        PohybCase{"SteersBackFromBeyondRightEdge", "vlavo", {785, 300, 0, 0}, {784, 300, -1, 0}},
        PohybCase{"SteersBackFromBeyondLeftEdge", "vpravo", {-4, 300, 0, 0}, {-3, 300, 1, 0}},
        PohybCase{"SteersBackFromBelowFloor", "hore", {100, 575, 0, 0}, {100, 574, 0, -1}},
        PohybCase{"FallsBackFromAboveTop", "", {100, -5, 0, 1}, {100, -4, 0, 1}}),
    CaseName<PohybCase>);

// ---------------------------------------------------------------------------------------------
// TKluc

struct KeyStart {
  // Plain copies of a key's starting values, because each key is destroyed before the next seed is
  // tried. The field order must match the braces in StartsOverSeeds.
  int W, H, X, Y, DX, DY, Faza;
};

// The start of a key created from Set under each of the seeds 1 ... Count.
std::vector<KeyStart> StartsOverSeeds(const Pictures& Set, std::uint32_t Count) {
  TBitmap Field(800, 600);
  const PictureDirectory Directory(Set);
  std::vector<KeyStart> Starts;
  for (std::uint32_t S = 1; S <= Count; ++S) {
    // Reseeding right before each key makes its start depend on S alone, so a failure can be
    // repeated from its seed without the keys before it.
    SetRandSeed(S);
    const TKluc Key(Field.Canvas);
    Starts.push_back({Key.W.Value(), Key.H.Value(), Key.X.Value(), Key.Y.Value(), Key.DX.Value(),
                      Key.DY.Value(), Key.Faza.Value()});
  }
  return Starts;
}

struct Size {
  int Width, Height;
};

struct Span {
  int Min, Max;
};

// Frames is the input, one size per key picture; KeySize, X and Y are what is expected of the
// keys. Both ends of a span are included.
struct StartCase {
  std::string Name;
  std::array<Size, 4> Frames;
  Size KeySize;
  Span X, Y;
  std::uint32_t Seeds;  // enough to reach both ends of the spans
};

class TKlucCreate : public ::testing::TestWithParam<StartCase> {};

TEST_P(TKlucCreate, StartsInsideItsSpansWithNonZeroSpeed) {
  const StartCase& Case = GetParam();
  Pictures Set;
  for (std::size_t Frame = 0; Frame < Set.Kluc.size(); ++Frame) {
    Set.Kluc.at(Frame) = fixture::Sprite(Case.Frames.at(Frame).Width, Case.Frames.at(Frame).Height,
                                         fixture::KeyFrameColours.at(Frame));
  }
  // Starts inside out, so the first key replaces both ends: an X of 200 gives {200, 200}, and
  // later keys can only widen it.
  Span X{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  Span Y = X;
  std::set<int> Frames;
  for (const KeyStart& Start : StartsOverSeeds(Set, Case.Seeds)) {
    // The size and speed checks are ASSERTs, so the first bad seed ends the case instead of
    // repeating the same failure for hundreds of seeds.
    ASSERT_EQ(Start.W, Case.KeySize.Width);
    ASSERT_EQ(Start.H, Case.KeySize.Height);
    ASSERT_TRUE(Start.DX >= -3 && Start.DX <= 3 && Start.DX != 0) << Start.DX;
    ASSERT_TRUE(Start.DY >= -3 && Start.DY <= 3 && Start.DY != 0) << Start.DY;
    Frames.insert(Start.Faza);
    X = {std::min(X.Min, Start.X), std::max(X.Max, Start.X)};
    Y = {std::min(Y.Min, Start.Y), std::max(Y.Max, Start.Y)};
  }
  // Over all the seeds each of the four frames must turn up as a starting frame, and no other
  // number may.
  EXPECT_EQ(Frames, (std::set<int>{0, 1, 2, 3}));
  for (const auto& [Seen, Expected] : {std::pair{X, Case.X}, std::pair{Y, Case.Y}}) {
    EXPECT_GE(Seen.Min, Expected.Min);
    EXPECT_LE(Seen.Max, Expected.Max);
    // And the draws really spread over the whole span.
    EXPECT_LE(Seen.Min, Expected.Min + (Expected.Max - Expected.Min) / 20);
    // The slack is a twentieth of the span in integer division. For 30 ... 769 it is 739 / 20 =
    // 36, so an X of at most 66 and one of at least 733 must be seen. For 400 ... 400 and 399 ...
    // 402 it is 0, so both ends must occur exactly.
    EXPECT_GE(Seen.Max, Expected.Max - (Expected.Max - Expected.Min) / 20);
  }
}

// The spans are those of W + Random(800 - 2 * W) and H + Random(400 - 2 * H). With W = 30,
// Random(740) gives 0 ... 739 and X runs from 30 to 769. Frames of 402 x 202 make both arguments
// -4, hence 402 - 3 = 399 as the lowest X. The second case has four different sizes and shows that
// picture 1 sets the key's size.
INSTANTIATE_TEST_SUITE_P(Table, TKlucCreate,
                         ::testing::Values(
                             // Left edge in W ... 799 - W, top edge in H ... 399 - H.
                             StartCase{"EqualFrames",
                                       {{{30, 20}, {30, 20}, {30, 20}, {30, 20}}},
                                       {30, 20},
                                       {30, 769},
                                       {20, 379},
                                       500},
                             StartCase{"FrameOneGivesTheSize",
                                       {{{10, 10}, {50, 40}, {70, 60}, {20, 30}}},
                                       {50, 40},
                                       {50, 749},
                                       {40, 359},
                                       500},
                             // Random(0) gives 0: a single place.
                             StartCase{"HalfCanvasFramesDrawFromZero",
                                       {{{10, 10}, {400, 200}, {10, 10}, {10, 10}}},
                                       {400, 200},
                                       {400, 400},
                                       {200, 200},
                                       30},
                             // Random(-4) gives -3 ... 0.
                             StartCase{"LargerFramesDrawFromNegative",
                                       {{{10, 10}, {402, 202}, {10, 10}, {10, 10}}},
                                       {402, 202},
                                       {399, 402},
                                       {199, 202},
                                       40}),
                         CaseName<StartCase>);

// Checks the distribution as well as the range: a draw repeated until it was not zero would also
// avoid 0, but would spread the zeros over all speeds instead of adding them to 2.
TEST(TKlucCreateSpeed, ADrawOfZeroBecomesTwo) {
  constexpr int Count = 2100;
  std::map<int, int> DXCounts;
  std::map<int, int> DYCounts;
  for (const KeyStart& Start : StartsOverSeeds(Pictures{}, Count)) {
    ++DXCounts[Start.DX];
    ++DYCounts[Start.DY];
  }
  // Each of the seven draws -3 ... 3 comes about 300 times in 2100; the 0s join the 2s.
  constexpr int EachDraw = Count / 7;
  // The expected counts are 300 for a single draw and 600 for speed 2. The tolerances of 75 and 90
  // are more than four standard deviations of such counts, about 16 and 21, so a uniform draw
  // passes comfortably while a missing or doubled value does not.
  for (const auto* Counts : {&DXCounts, &DYCounts}) {
    EXPECT_EQ(Counts->count(0), 0U);
    for (const int Speed : {-3, -2, -1, 1, 3}) {
      EXPECT_NEAR(Counts->at(Speed), EachDraw, 75) << "speed " << Speed;
    }
    EXPECT_NEAR(Counts->at(2), 2 * EachDraw, 90);
  }
}

// Usual is the next frame in the cycle of four. EarlyWrap is the other possible outcome, empty for
// frames that have just one successor.
struct StriedFCase {
  std::string Name;
  int From;
  int Usual;
  std::optional<int> EarlyWrap;
};

class TKlucStriedF : public ::testing::TestWithParam<StriedFCase> {};

TEST_P(TKlucStriedF, AdvancesAndSometimesWrapsEarly) {
  const StriedFCase& Case = GetParam();
  Sprites Scene;
  SetRandSeed(Seed);
  constexpr int Draws = 400;
  std::map<int, int> Outcomes;
  for (int I = 0; I < Draws; ++I) {
    // Set back before every draw, so that all 400 outcomes start from the same frame instead of
    // following the animation along.
    Scene.Key.Faza = Case.From;
    Scene.Key.StriedF();
    ++Outcomes[Scene.Key.Faza.Value()];
  }
  std::set<int> Expected{Case.Usual};
  if (Case.EarlyWrap) {
    Expected.insert(*Case.EarlyWrap);
    // One draw in four wraps early.
    constexpr int Quarter = Draws / 4;
    // Expects 100 of the 400 draws, give or take 40. The range also covers an outcome that never
    // came: operator[] then adds it with count 0, which puts it in the map that Seen is built
    // from, so it is this check that fails.
    EXPECT_NEAR(Outcomes[*Case.EarlyWrap], Quarter, 40);
  }
  std::set<int> Seen;
  for (const auto& [Faza, Times] : Outcomes) {
    Seen.insert(Faza);
  }
  // Comparing whole sets rejects any frame that is neither the usual nor the early one. Without an
  // early outcome, all 400 draws must give the same frame.
  EXPECT_EQ(Seen, Expected);
}

// The early outcome lies one frame past the usual one, counted round the four: from 2 the usual 3
// becomes 0, and from 3 the usual 0 becomes 1.
INSTANTIATE_TEST_SUITE_P(Table, TKlucStriedF,
                         ::testing::Values(StriedFCase{"From0", 0, 1, std::nullopt},
                                           StriedFCase{"From1", 1, 2, std::nullopt},
                                           StriedFCase{"From2", 2, 3, 0},
                                           StriedFCase{"From3", 3, 0, 1}),
                         CaseName<StriedFCase>);

struct BlizkoCase {
  std::string Name;
  int XX;
  int YY;
  bool Near;
};

class TKlucBlizko : public ::testing::TestWithParam<BlizkoCase> {};

// A 30 x 20 key at (100, 50): the tested rectangle is 100 ... 130 by 50 ... 70.
TEST_P(TKlucBlizko, CountsAllFourEdgesAsOnTheKey) {
  const BlizkoCase& Case = GetParam();
  Sprites Scene;
  Scene.Key.X = 100;
  Scene.Key.Y = 50;
  EXPECT_EQ(Scene.Key.Blizko(Case.XX, Case.YY), Case.Near);
}

// The edges are inclusive: 100 + 30 = 130 and 50 + 20 = 70 still count, although the last drawn
// column is 129 and the last drawn row 69. One further, 131 or 71, does not.
INSTANTIATE_TEST_SUITE_P(Table, TKlucBlizko,
                         ::testing::Values(BlizkoCase{"TopLeftCorner", 100, 50, true},
                                           BlizkoCase{"TopRightCornerColumnXPlusW", 130, 50, true},
                                           BlizkoCase{"BottomLeftCornerRowYPlusH", 100, 70, true},
                                           BlizkoCase{"BottomRightCorner", 130, 70, true},
                                           BlizkoCase{"Inside", 115, 60, true},
                                           BlizkoCase{"OneLeft", 99, 60, false},
                                           BlizkoCase{"OnePastRightColumn", 131, 60, false},
                                           BlizkoCase{"OneAbove", 115, 49, false},
                                           BlizkoCase{"OnePastBottomRow", 115, 71, false},
                                           BlizkoCase{"DiagonallyPastCorner", 131, 71, false}),
                         CaseName<BlizkoCase>);

// ---------------------------------------------------------------------------------------------
// THra

TEST(THraCreate, GivesTheKeysTheRandomDrawsInSlotOrder) {
  const Playfield Game;
  EXPECT_EQ(Game.Hra->AktPocetK, Pocet);
  // An ASSERT, since the loop below compares slot by slot and means nothing with the wrong number
  // of keys.
  ASSERT_EQ(Game.Keys().size(), static_cast<std::size_t>(Pocet));
  // The figure draws nothing, so slot I holds the I-th key made from the same seed.
  const PictureDirectory Directory;
  TBitmap Field(800, 600);
  SetRandSeed(Seed);
  // Each pass creates exactly one key, which takes up the draws where the previous one left off.
  // An extra or missing draw would shift every later slot, so the comparison also notices a change
  // in how many numbers a key draws.
  for (std::size_t Slot = 0; Slot < Game.Keys().size(); ++Slot) {
    const TKluc Alone(Field.Canvas);
    EXPECT_EQ(MotionOf(Game.Key(Slot)), MotionOf(Alone)) << "slot " << Slot;
    EXPECT_EQ(Game.Key(Slot).Faza, Alone.Faza) << "slot " << Slot;
  }
}

class THraCreateFails : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(THraCreateFails, NamesTheUnreadableFile) {
  const BrokenFile& Case = GetParam();
  const PictureDirectory Directory(Pictures{}, Case);
  TBitmap Field(800, 600);
  try {
    // The result is dropped because Create has to throw here. If it returns, FAIL ends the test
    // with the name of the file that should have stopped it.
    THra::Create(Field.Canvas);
    FAIL() << "the game was created without " << Case.FileName;
  } catch (const Exception& Error) {
    if (Case.Kind == Defect::Missing) {
      // The handler catches by base class, and typeid on the reference gives the dynamic type, so
      // the exact class is required; one derived from EFOpenError would not pass.
      EXPECT_EQ(typeid(Error), typeid(EFOpenError));
      EXPECT_EQ(Error.what(), "Unable to open file \"" + Case.FileName + "\"");
    } else {
      EXPECT_EQ(typeid(Error), typeid(EInvalidGraphic));
      EXPECT_EQ(Error.what(), "Wrong image format: \"" + Case.FileName + "\"");
    }
  }
}

// Gives 6 x 2 = 12 cases, each with a single bad file, so the message can be blamed on that file
// alone.
std::vector<BrokenFile> EveryFileEveryDefect() {
  std::vector<BrokenFile> Cases;
  for (const std::string& File : FilesInCreationOrder) {
    Cases.push_back({File, Defect::Missing});
    Cases.push_back({File, Defect::NotABitmap});
  }
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Table, THraCreateFails, ::testing::ValuesIn(EveryFileEveryDefect()),
                         [](const ::testing::TestParamInfo<BrokenFile>& Info) {
                           // Cuts the name at the dot, which GoogleTest does not accept in a test
                           // name: fimbo.bmp becomes fimboMissing or fimboNotABitmap.
                           std::string Name =
                               Info.param.FileName.substr(0, Info.param.FileName.find('.'));
                           return Name +
                                  (Info.param.Kind == Defect::Missing ? "Missing" : "NotABitmap");
                         });

TEST(THraCreateOrder, FirstUnreadableFileInCreationOrderIsNamed) {
  for (std::size_t First = 0; First < FilesInCreationOrder.size(); ++First) {
    // A new directory for each pass, because the pass before has removed files from its own. With
    // First = 2 the figure and background stay, all four key pictures go, and the error must name
    // kluc0.bmp.
    const PictureDirectory Directory;
    for (std::size_t Gone = First; Gone < FilesInCreationOrder.size(); ++Gone) {
      std::filesystem::remove(Directory.Path() / FilesInCreationOrder.at(Gone));
    }
    TBitmap Field(800, 600);
    try {
      THra::Create(Field.Canvas);
      // ADD_FAILURE, unlike FAIL, lets the loop go on, so one run reports every starting point
      // that goes wrong.
      ADD_FAILURE() << "created without " << FilesInCreationOrder.at(First);
    } catch (const EFOpenError& Error) {
      EXPECT_EQ(Error.what(), "Unable to open file \"" + FilesInCreationOrder.at(First) + "\"");
    }
  }
}

struct BounceCase {
  std::string Name;
  Motion Before;
  Motion After;
};

class THraTikKey : public ::testing::TestWithParam<BounceCase> {};

// A 30 x 20 key on the 800 x 600 canvas: the horizontal limits are 0 and 800 for its left and
// right edges, the vertical ones 0 and 400 for its top edge.
TEST_P(THraTikKey, BouncesAndMovesTwice) {
  const BounceCase& Case = GetParam();
  Playfield Game;
  // Keeps the other nine keys out of the way. The figure is left at its start, where its catch
  // point is (20, 585), well below all the bounce positions, so key 0 cannot be caught.
  Game.ParkKeys();
  SetMotion(Game.Key(0), Case.Before);
  Game.Tik();
  EXPECT_EQ(MotionOf(Game.Key(0)), Case.After);
}

// The horizontal limit is tested once, before both moves: from 768 the right edge would reach 768
// + 30 + 3 = 801, so DX turns and X goes 765, 762. From 767 it would reach exactly 800, so both
// moves go on, to 773. The vertical speed turns between the moves: from 399 with DY 3 the key goes
// to 402, turns, and returns to 399.
INSTANTIATE_TEST_SUITE_P(
    Table, THraTikKey,
    ::testing::Values(
        BounceCase{"MovesTwice", {100, 100, 3, -2}, {106, 96, 3, -2}},
        BounceCase{"From399SecondMoveUndoesTheFirst", {100, 399, 1, 3}, {102, 399, 1, -3}},
        BounceCase{"TopEdgeMayReach400", {100, 398, 1, 1}, {102, 400, 1, 1}},
        BounceCase{"BouncesOffTheTop", {100, 1, 1, -3}, {102, 1, 1, 3}},
        BounceCase{"TopEdgeMayReach0", {100, 2, 1, -1}, {102, 0, 1, -1}},
        BounceCase{"ReversesAtRightEdgeBothMovesBack", {768, 100, 3, 1}, {762, 102, -3, 1}},
        BounceCase{"EndsUpToDXBeyondRightEdge", {767, 100, 3, 1}, {773, 102, 3, 1}},
        BounceCase{"TurnsBackFromBeyondRightEdge", {773, 100, 3, 1}, {767, 102, -3, 1}},
        BounceCase{"ReversesAtLeftEdgeBothMovesBack", {2, 100, -3, 1}, {8, 102, 3, 1}},
        BounceCase{"EndsUpToDXBeyondLeftEdge", {3, 100, -3, 1}, {-3, 102, -3, 1}},
        BounceCase{"TurnsBackFromBeyondLeftEdge", {-3, 100, -3, 1}, {3, 102, 3, 1}},
        BounceCase{"BouncesInTheCorner", {768, 399, 3, 3}, {762, 399, -3, -3}}),
    CaseName<BounceCase>);

struct CatchPointCase {
  std::string Name;
  int FigureDX;  // the figure reaches the held place with this move
  int KeyX;
  int KeyY;
  bool Caught;
};

class THraTikCatchPoint : public ::testing::TestWithParam<CatchPointCase> {};

// The figure ends its move at (380, 285), 20 x 30: its catch point is (400, 300). The key
// (30 x 20) is held still.
TEST_P(THraTikCatchPoint, IsTheMiddleOfTheFigureRightEdgeAfterItsMove) {
  const CatchPointCase& Case = GetParam();
  Playfield Game;
  Game.ParkKeys();
  // Starts one move short of the held place, so the figure arrives at X = 380 during the tick.
  // With FigureDX 5 it starts at 375 and its catch point goes from 395 to 400.
  SetMotion(Game.Fimbo(), {HeldX - Case.FigureDX, HeldY, Case.FigureDX, 0});
  SetMotion(Game.Key(0), {Case.KeyX, Case.KeyY, 0, 0});
  // The address identifies the key, since slot 0 holds another key once this one is caught. After
  // the tick it may dangle, so it is compared and not dereferenced.
  const TKluc* Key = &Game.Key(0);
  Game.Tik();
  const bool Gone = std::none_of(Game.Keys().begin(), Game.Keys().end(),
                                 [Key](const auto& Left) { return Left.get() == Key; });
  EXPECT_EQ(Gone, Case.Caught);
  EXPECT_EQ(Game.Hra->AktPocetK, Case.Caught ? Pocet - 1 : Pocet);
}

// Overlap with the figure is not enough. At (360, 290) the key covers the figure's left half but
// ends at X 390, short of 400; at (385, 265) it ends at Y 285, above 300. In the last case the key
// begins at X 400, which the catch point reaches only through this tick's move.
INSTANTIATE_TEST_SUITE_P(
    Table, THraTikCatchPoint,
    ::testing::Values(CatchPointCase{"KeyBottomRightCornerOnIt", 0, CatchX - 30, CatchY - 20, true},
                      CatchPointCase{"KeyTopLeftCornerOnIt", 0, CatchX, CatchY, true},
                      CatchPointCase{"KeyOnePixelRight", 0, CatchX + 1, CatchY - 10, false},
                      CatchPointCase{"KeyOneRowBelow", 0, CatchX - 20, CatchY + 1, false},
                      CatchPointCase{"KeyOverFigureLeftHalfOnly", 0, HeldX - 20, HeldY + 5, false},
                      CatchPointCase{"KeyOverFigureTopRightCornerOnly", 0, HeldX + 5, HeldY - 20,
                                     false},
                      CatchPointCase{"FigureMovesOntoKeyThisTick", 5, CatchX, CatchY - 10, true}),
    CaseName<CatchPointCase>);

// Slots are numbered as before the tick in all three lists. Remaining is in the order of the new
// slots: its entry 0 says which key now sits in slot 0.
struct RemovalCase {
  std::string Name;
  std::vector<std::size_t> Covering;   // slots whose keys cover the catch point
  std::vector<std::size_t> Remaining;  // the keys left, by their slot before the tick
  std::set<std::size_t> Skipped;       // keys that took a freed slot during the tick
};

class THraTikRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(THraTikRemoval, LastKeyTakesTheFreedSlotAndSitsOutTheTick) {
  const RemovalCase& Case = GetParam();
  Playfield Game;
  Game.HoldFigure();
  Game.ParkKeys();
  for (const std::size_t Slot : Case.Covering) {
    // After its two moves of +1 it still covers the catch point.
    SetMotion(Game.Key(Slot), {CatchX - 29, CatchY - 15, 1, 0});
  }
  // Taken before the tick, because afterwards caught keys are gone and others have changed slots.
  // The three lists share the old slot as their index.
  std::vector<const TKluc*> Before;
  std::vector<Motion> MotionBefore;
  std::vector<Integer> FazaBefore;
  for (const auto& Key : Game.Keys()) {
    Before.push_back(Key.get());
    MotionBefore.push_back(MotionOf(*Key));
    FazaBefore.push_back(Key->Faza);
  }

  Game.Tik();

  ASSERT_EQ(Game.Hra->AktPocetK, static_cast<int>(Case.Remaining.size()));
  ASSERT_EQ(Game.Keys().size(), Case.Remaining.size());
  for (std::size_t Slot = 0; Slot < Case.Remaining.size(); ++Slot) {
    const std::size_t Was = Case.Remaining[Slot];
    const TKluc& Key = Game.Key(Slot);
    // Comparing addresses shows that the same key object was moved to the slot, not a copy with
    // equal values.
    ASSERT_EQ(&Key, Before[Was]) << "slot " << Slot;
    if (Case.Skipped.contains(Was)) {
      EXPECT_EQ(MotionOf(Key), MotionBefore[Was]) << "moved: key from slot " << Was;
      EXPECT_EQ(Key.Faza, FazaBefore[Was]) << "animated: key from slot " << Was;
    } else {
      // Two moves of DX 1 make 2. The frame check below works for every draw because StriedF leads
      // from each frame to a different one.
      EXPECT_EQ(Key.X, MotionBefore[Was].X + 2) << "not moved: key from slot " << Was;
      EXPECT_NE(Key.Faza, FazaBefore[Was]) << "not animated: key from slot " << Was;
    }
    // Every key left is drawn in its current frame, a skipped one too.
    EXPECT_EQ(Game.Pixel(Key.X.Value() + 1, Key.Y.Value() + 1), FrameColour(Key.Faza))
        << "key from slot " << Was;
  }
}

// In TwoCatchesInOneTick, catching slot 3 brings key 9 there and leaves nine keys. Slot 6 is
// caught next, and by then the last key is 8, so that one fills it. Both movers miss their turn,
// and key 7 keeps its slot.
INSTANTIATE_TEST_SUITE_P(
    Table, THraTikRemoval,
    ::testing::Values(
        RemovalCase{"LastSlotMovesNoOtherKey", {9}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}},
        RemovalCase{"FirstSlotTakesTheLastKey", {0}, {9, 1, 2, 3, 4, 5, 6, 7, 8}, {9}},
        RemovalCase{"TwoCatchesInOneTick", {3, 6}, {0, 1, 2, 9, 4, 5, 8, 7}, {8, 9}},
        // The last key covers the catch point too, but is not tested in this tick.
        RemovalCase{"MovedKeyIsNotTestedThisTick", {2, 9}, {0, 1, 9, 3, 4, 5, 6, 7, 8}, {9}}),
    CaseName<RemovalCase>);

TEST(THraZmazKluc, KeepsCountAndListInStepAndRejectsABadSlot) {
  Playfield Game;
  std::vector<const TKluc*> Before;
  for (const auto& Key : Game.Keys()) {
    Before.push_back(Key.get());
  }
  // One below the first slot and one past the last. The checks after the loop require a rejected
  // call to leave both the count and the order of the keys untouched.
  for (const int Bad : {-1, Pocet}) {
    EXPECT_THROW(THraAccess::ZmazKluc(*Game.Hra, Bad), ERangeError) << "slot " << Bad;
  }
  EXPECT_EQ(Game.Hra->AktPocetK, Pocet);
  ASSERT_EQ(Game.Keys().size(), Before.size());
  for (std::size_t Slot = 0; Slot < Before.size(); ++Slot) {
    EXPECT_EQ(Game.Keys()[Slot].get(), Before[Slot]);
  }

  while (!Game.Keys().empty()) {
    // Noted before the removal, as this key must be at the front afterwards. When a single key is
    // left it is itself the one removed, and the front is not looked at.
    const TKluc* Last = Game.Keys().back().get();
    THraAccess::ZmazKluc(*Game.Hra, 0);
    ASSERT_EQ(Game.Hra->AktPocetK, static_cast<int>(Game.Keys().size()));
    if (!Game.Keys().empty()) {
      EXPECT_EQ(Game.Keys().front().get(), Last);
    }
  }
  // In an empty game even slot 0 is out of range, and the count must stay at 0 rather than become
  // -1.
  EXPECT_THROW(THraAccess::ZmazKluc(*Game.Hra, 0), ERangeError);
  EXPECT_EQ(Game.Hra->AktPocetK, 0);
}

TEST(THraTikFrame, DrawsBackgroundThenFigureThenKeysInSlotOrder) {
  constexpr bmp::Rgb BackgroundCorner{10, 20, 30};
  constexpr bmp::Rgb FigureCorner{0, 255, 0};
  Pictures Set;
  // The background is opaque, also where it has its own corner colour or the sprites'.
  Set.Pozadie.At(0, 0) = BackgroundCorner;
  Set.Pozadie.At(600, 500) = BackgroundCorner;
  Set.Pozadie.At(700, 500) = fixture::TransparentColour;
  // Each sprite leaves out the colour of its own corner, wherever it has it, and only that.
  Set.Fimbo = fixture::Sprite(20, 30, fixture::FigureColour, FigureCorner);
  Set.Fimbo.At(5, 5) = FigureCorner;
  Set.Fimbo.At(6, 5) = fixture::TransparentColour;
  // Pixel (3, 3) of frame 1 takes the figure's transparent colour, to show that a key leaves out
  // its own corner colour and not the figure's.
  Set.Kluc[1].At(3, 3) = FigureCorner;

  Playfield Game(Set);
  // White is not expected at any probe, so a pixel the game fails to paint shows up as wrong
  // instead of keeping a plausible colour.
  Game.Field.Canvas.Brush.Color = clWhite;
  Game.Field.Canvas.FillRect({0, 0, 800, 600});
  Game.HoldFigure();
  // Keys held still; from frame 0 the next frame is always 1, from frame 1 always 2.
  const std::array<std::pair<Motion, int>, Pocet> Keys{{
      {{385, 301, 0, 0}, 0},  // over the figure's lower right, just below the catch point
      {{395, 305, 0, 0}, 1},  // over key 0
      {{790, 100, 0, 0}, 0},  // cut off by the right edge
      {{-10, 120, 0, 0}, 0},  // cut off by the left edge
      {{200, -10, 0, 0}, 0},  // cut off by the top edge
      {{100, 200, 0, 0}, 0},
      {{160, 200, 0, 0}, 0},
      {{220, 200, 0, 0}, 0},
      {{280, 200, 0, 0}, 0},
      {{340, 200, 0, 0}, 0},
  }};
  for (std::size_t Slot = 0; Slot < Keys.size(); ++Slot) {
    // Keys 2, 3 and 4 start partly outside the field. Turning a speed of 0 leaves it 0, so the
    // limits do not push them back in.
    SetMotion(Game.Key(Slot), Keys.at(Slot).first);
    Game.Key(Slot).Faza = Keys.at(Slot).second;
  }

  Game.Tik();

  // Keys 0 and 1 begin at rows 301 and 305, just below the catch point's row 300. A catch would
  // change the slots and with them the drawing order.
  ASSERT_EQ(Game.Hra->AktPocetK, Pocet);
  const TColor Frame1 = FrameColour(1);
  const TColor Frame2 = FrameColour(2);
  struct Probe {
    int X, Y;
    TColor Expected;
    const char* What;
  };
  // Positions follow from the sprites' corners: (388, 304) is pixel (3, 3) of key 0 at (385, 301).
  // The key at X -10 is 30 wide, so columns 0 ... 19 show it and column 20 is background. The one
  // at Y -10 is 20 high and shows in rows 0 ... 9.
  const std::vector<Probe> Probes{
      {0, 0, ColorOf(BackgroundCorner), "background's own corner colour"},
      {600, 500, ColorOf(BackgroundCorner), "background's corner colour elsewhere"},
      {700, 500, Magenta, "sprites' transparent colour in the background"},
      {HeldX, HeldY, Background, "figure's transparent corner"},
      {HeldX + 5, HeldY + 5, Background, "figure's corner colour inside it"},
      {HeldX + 6, HeldY + 5, Magenta, "a colour the figure does not leave out"},
      {HeldX + 1, HeldY, Figure, "figure next to its corner"},
      {390, 295, Figure, "figure where no key is"},
      {385, 301, Figure, "key 0's transparent corner over the figure"},
      {390, 310, Frame1, "key 0 over the figure"},
      {388, 304, ColorOf(FigureCorner), "figure's corner colour in key 0"},
      {395, 305, Frame1, "key 1's transparent corner over key 0"},
      {400, 310, Frame2, "key 1 over key 0"},
      {420, 320, Frame2, "key 1 over the background"},
      {799, 105, Frame1, "key at the right edge"},
      {789, 105, Background, "left of the key at the right edge"},
      {0, 125, Frame1, "key at the left edge"},
      {19, 125, Frame1, "key at the left edge, last column"},
      {20, 125, Background, "right of the key at the left edge"},
      {210, 0, Frame1, "key at the top edge"},
      {210, 10, Background, "below the key at the top edge"},
  };
  for (const Probe& P : Probes) {
    EXPECT_EQ(Game.Pixel(P.X, P.Y), P.Expected) << P.What << " at (" << P.X << ", " << P.Y << ")";
  }
}

TEST(THraKoniec, LastCatchStopsTheClockThenCongratulatesThenHaltsWithZero) {
  Playfield Game;
  Game.HoldFigure();
  while (Game.Hra->AktPocetK > 1) {
    // Removing from the end moves no other key, so the survivor is the one that began in slot 0.
    THraAccess::ZmazKluc(*Game.Hra, Game.Hra->AktPocetK - 1);
  }
  // The last key sits over the figure's right part and the catch point.
  SetMotion(Game.Key(0), {CatchX - 15, CatchY - 10, 0, 0});

  // Optional, so that a box that never opened leaves it empty and fails the comparison with false
  // below.
  std::optional<bool> TimerEnabledWhenShown;
  std::vector<TColor> FrameWhenShown;
  // Runs inside Tik at the moment the box would be open, which is the one chance to see the timer
  // and the canvas in that state. Both probed pixels, (390, 300) and (405, 300), lie within the
  // key's rectangle, so a key still drawn would hide the figure and the background there.
  const MessageBoxRecorder Box([&](const std::string& /*Text*/) {
    TimerEnabledWhenShown = Game.Timer.Enabled;
    FrameWhenShown = {Game.Pixel(CatchX - 10, CatchY), Game.Pixel(CatchX + 5, CatchY)};
  });
  // Switched on explicitly, so that the false seen by the callback has to come from the tick.
  Game.Timer.Enabled = true;
  std::optional<int> ExitCode;
  try {
    Game.Tik();
  } catch (const EHalt& Stop) {
    // Stays empty if Tik returns normally, so the check for 0 requires both the halt and its code.
    ExitCode = Stop.ExitCode;
  }

  EXPECT_EQ(ExitCode, 0);
  EXPECT_EQ(Box.Texts(), std::vector<std::string>{"GRATULUJEM"});
  EXPECT_EQ(TimerEnabledWhenShown, false);
  // The frame under the box: background and figure, the caught key no longer drawn.
  EXPECT_EQ(FrameWhenShown, (std::vector<TColor>{Figure, Background}));
  EXPECT_EQ(Game.Hra->AktPocetK, 0);
}

TEST(THraGravitacia, AddsOneToTheFigureDownwardSpeed) {
  Playfield Game;
  // A negative start separates adding from setting: the speed must go -3, -2, -1 instead of
  // jumping to 1.
  Game.Fimbo().DY = -3;
  Game.Hra->Gravitacia();
  EXPECT_EQ(Game.Fimbo().DY, -2);
  Game.Hra->Gravitacia();
  EXPECT_EQ(Game.Fimbo().DY, -1);
}

TEST(THraGravitacia, FigureOnTheFloorWithNoWordStaysThere) {
  Playfield Game;
  ASSERT_EQ(MotionOf(Game.Fimbo()), (Motion{0, 570, 0, 0}));
  for (int Tick = 0; Tick < 9; ++Tick) {
    // Gravity comes before the tick and makes DY 1. The figure's bottom is at 570 + 30 = 600, so
    // the floor stop clears that speed before the move; were it applied after the move, Y would
    // become 571. Repeating it shows that no speed builds up.
    Game.Hra->Gravitacia();
    Game.Tik();
    EXPECT_EQ(MotionOf(Game.Fimbo()), (Motion{0, 570, 0, 0})) << "tick " << Tick;
  }
}

}  // namespace
