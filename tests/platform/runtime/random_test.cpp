/*
 * Checks the range, the spread and the repeatability of Random. The generator's state is shared
 * between calls, so the tests set the seed before drawing, and Draws then collects values from
 * wherever the sequence stands. RangeOf states the promised limits for the tests that need them.
 */
#include "runtime/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// With a fixed seed the statistical tests see the same draws in each run, so they can't fail now
// and then by chance.
constexpr std::uint32_t Seed = 20240611;

std::vector<std::int32_t> Draws(std::int32_t N, int Count) {
  std::vector<std::int32_t> Values;
  Values.reserve(static_cast<std::size_t>(Count));
  for (int I = 0; I < Count; ++I) {
    Values.push_back(Random(N).Value());
  }
  return Values;
}

// The range Random(N) promises: 0 ... N-1, 0 for N = 0, N+1 ... 0 for N < 0.
struct TRange {
  // 64 bits leave room for the arithmetic on the limits: for N = Min the range holds 2147483648
  // values, one more than an int32_t can count.
  std::int64_t Low;
  std::int64_t High;
};

// For example, 7 gives 0 to 6 and -7 gives -6 to 0.
TRange RangeOf(std::int32_t N) {
  if (N > 0) {
    return {0, static_cast<std::int64_t>(N) - 1};
  }
  if (N == 0) {
    return {0, 0};
  }
  return {static_cast<std::int64_t>(N) + 1, 0};
}

class RandomRange : public testing::TestWithParam<std::int32_t> {};

TEST_P(RandomRange, StaysInsideItsRange) {
  const std::int32_t N = GetParam();
  const TRange Range = RangeOf(N);
  SetRandSeed(Seed);
  // The ASSERT checks stop at the first value outside, instead of reporting up to 10000 of them.
  for (const std::int32_t Value : Draws(N, 10000)) {
    ASSERT_GE(Value, Range.Low);
    ASSERT_LE(Value, Range.High);
  }
}

INSTANTIATE_TEST_SUITE_P(PositiveZeroAndNegative, RandomRange,
                         testing::Values(1, 2, 3, 7, 1000, Max - 1, Max, 0, -1, -2, -7, Min + 1,
                                         Min));

TEST(Random, HitsEveryValueOfASmallRange) {
  for (const std::int32_t N : {2, 3, 5, 17, -2, -5, -17}) {
    SCOPED_TRACE(N);
    const TRange Range = RangeOf(N);
    // One flag for each value, shifted by Low so that negative ranges start at index 0: for N = -5
    // the values -4 to 0 use the indices 0 to 4.
    std::vector<bool> Seen(static_cast<std::size_t>(Range.High - Range.Low + 1));
    SetRandSeed(Seed);
    // With 2000 draws for at most 17 values, a fair generator has practically no chance of missing
    // one.
    for (const std::int32_t Value : Draws(N, 2000)) {
      Seen[static_cast<std::size_t>(Value - Range.Low)] = true;
    }
    for (std::size_t I = 0; I < Seen.size(); ++I) {
      EXPECT_TRUE(Seen[I]) << "never drew " << Range.Low + static_cast<std::int64_t>(I);
    }
  }
}

TEST(Random, IsRoughlyUniform) {
  // Chi-square with N - 1 degrees of freedom; its mean is about N - 1. The bound is many
  // standard deviations above that, so only a biased generator exceeds it.
  for (const std::int32_t N : {6, 10, 37}) {
    SCOPED_TRACE(N);
    constexpr int DrawCount = 60000;
    std::vector<int> Counts(static_cast<std::size_t>(N));
    SetRandSeed(Seed);
    for (const std::int32_t Value : Draws(N, DrawCount)) {
      ++Counts[static_cast<std::size_t>(Value)];
    }
    // For N = 6 each value is expected 10000 times and the bound is 48, against a mean of 5.
    const double Expected = static_cast<double>(DrawCount) / N;
    double ChiSquare = 0;
    for (const int Count : Counts) {
      ChiSquare += (Count - Expected) * (Count - Expected) / Expected;
    }
    EXPECT_LT(ChiSquare, 3.0 * N + 30);
  }
}

TEST(Random, SpreadsOverTheWholeOfAHugeRange) {
  // Quarters of 0 ... Max-1 each get about a quarter of the draws: catches a generator that
  // only ever yields small numbers or only the low bits.
  constexpr int DrawCount = 40000;
  std::vector<int> Quarters(4);
  SetRandSeed(Seed);
  for (const std::int32_t Value : Draws(Max, DrawCount)) {
    // The + 1 makes the divisor 536870912, so the largest draw, 2147483646, falls into quarter 3.
    // Without it the division would give 4, past the end of Quarters.
    ++Quarters[static_cast<std::size_t>(Value / (Max / 4 + 1))];
  }
  for (const int Count : Quarters) {
    // Each quarter should get 10000 draws, give or take 1000.
    EXPECT_NEAR(Count, DrawCount / 4.0, DrawCount / 40.0);
  }
}

TEST(Random, OfOneIsAlwaysZeroAndOfMinusOneToo) {
  SetRandSeed(Seed);
  for (int I = 0; I < 1000; ++I) {
    ASSERT_EQ(Random(1).Value(), 0);
    ASSERT_EQ(Random(-1).Value(), 0);
    ASSERT_EQ(Random(0).Value(), 0);
  }
}

// The different seed in between shows that the seed really matters: a generator giving the same
// values regardless would pass the first comparison but fail the second.
TEST(SetRandSeed, ReplaysTheSequence) {
  SetRandSeed(Seed);
  const std::vector<std::int32_t> First = Draws(1000, 200);
  SetRandSeed(Seed + 1);
  const std::vector<std::int32_t> Other = Draws(1000, 200);
  SetRandSeed(Seed);
  const std::vector<std::int32_t> Again = Draws(1000, 200);
  EXPECT_EQ(First, Again);
  EXPECT_NE(First, Other);
}

}  // namespace
