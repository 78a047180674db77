/*
 * Checks the overflow-checked Integer, the index check and the conversion to text, mainly at the
 * edges of the 32-bit range. Arithmetic runs from one table: Apply carries out a row's operation,
 * and the test expects either the exact value or EIntOverflow. PrintTo shows a failing row as a
 * formula.
 */
#include "runtime/integer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

namespace {

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// The order is tied to Symbols in PrintTo, which is indexed by the enumerator's value. A new
// operation needs its symbol at the same place and a branch in Apply.
enum class TOp { Add, Sub, Mul, Div, Mod, Neg };

struct TArithmeticCase {
  TOp Op;
  std::int32_t A;
  std::int32_t B;                        // unused by Neg
  std::optional<std::int32_t> Expected;  // nothing: EIntOverflow
};

void PrintTo(const TArithmeticCase& Case, std::ostream* Out) {
  static constexpr std::array<const char*, 6> Symbols = {"+", "-", "*", "/", "%", "neg"};
  *Out << Case.A << ' ' << Symbols.at(static_cast<std::size_t>(Case.Op));
  if (Case.Op != TOp::Neg) {
    *Out << ' ' << Case.B;
  }
}

// Both operands become Integer first, so the checked operators run. On plain int32_t values an
// overflow would be undefined behaviour instead of an exception.
Integer Apply(const TArithmeticCase& Case) {
  const Integer A = Case.A;
  const Integer B = Case.B;
  switch (Case.Op) {
    case TOp::Add:
      return A + B;
    case TOp::Sub:
      return A - B;
    case TOp::Mul:
      return A * B;
    case TOp::Div:
      return A / B;
    case TOp::Mod:
      return A % B;
    case TOp::Neg:
      return -A;
  }
  // Reached by none of the enumerators; it gives the function a value on every path.
  return 0;
}

class IntegerArithmetic : public testing::TestWithParam<TArithmeticCase> {};

TEST_P(IntegerArithmetic, GivesTheExactResultOrThrowsEIntOverflow) {
  const TArithmeticCase& Case = GetParam();
  if (Case.Expected) {
    EXPECT_EQ(Apply(Case).Value(), *Case.Expected);
  } else {
    EXPECT_THROW(Apply(Case), EIntOverflow);
  }
}

// Gives the empty Expected a readable name in the table below.
constexpr std::nullopt_t Overflow = std::nullopt;

// Pairs of rows sit on both sides of a limit. 46340 squared is 2147395600 and fits, while 46341
// squared is 2147488281, beyond 2147483647. The range has one more negative value than positive
// ones, so -65536 * 32768 gives exactly Min but 65536 * 32768 overflows, as do -Min and Min / -1.
// Min % -1 is 0 and must be given as such, although the same expression on plain ints is
// undefined. A zero divisor is reported as EIntOverflow too.
INSTANTIATE_TEST_SUITE_P(
    EdgesOfTheRange, IntegerArithmetic,
    testing::Values(
        // Addition.
        TArithmeticCase{TOp::Add, Max - 1, 1, Max}, TArithmeticCase{TOp::Add, Max, 1, Overflow},
        TArithmeticCase{TOp::Add, Min, -1, Overflow}, TArithmeticCase{TOp::Add, Min, Max, -1},
        TArithmeticCase{TOp::Add, Max, Max, Overflow}, TArithmeticCase{TOp::Add, -5, 3, -2},
        // Subtraction.
        TArithmeticCase{TOp::Sub, Min + 1, 1, Min}, TArithmeticCase{TOp::Sub, Min, 1, Overflow},
        TArithmeticCase{TOp::Sub, 0, Min, Overflow}, TArithmeticCase{TOp::Sub, -1, Min, Max},
        TArithmeticCase{TOp::Sub, Max, -1, Overflow}, TArithmeticCase{TOp::Sub, 3, 5, -2},
        // Multiplication.
        TArithmeticCase{TOp::Mul, 46340, 46340, 2147395600},
        TArithmeticCase{TOp::Mul, 46341, 46341, Overflow},
        TArithmeticCase{TOp::Mul, 65536, 32768, Overflow},
        TArithmeticCase{TOp::Mul, -65536, 32768, Min}, TArithmeticCase{TOp::Mul, Min, -1, Overflow},
        TArithmeticCase{TOp::Mul, Min, 1, Min}, TArithmeticCase{TOp::Mul, Max, -1, Min + 1},
        TArithmeticCase{TOp::Mul, Min, 0, 0},
        // Division truncates toward zero.
        TArithmeticCase{TOp::Div, 7, 2, 3}, TArithmeticCase{TOp::Div, -7, 2, -3},
        TArithmeticCase{TOp::Div, 7, -2, -3}, TArithmeticCase{TOp::Div, -7, -2, 3},
        TArithmeticCase{TOp::Div, Min, -1, Overflow}, TArithmeticCase{TOp::Div, Min, 1, Min},
        TArithmeticCase{TOp::Div, Min, 2, -1073741824}, TArithmeticCase{TOp::Div, Max, -1, -Max},
        TArithmeticCase{TOp::Div, 1, 0, Overflow}, TArithmeticCase{TOp::Div, 0, 0, Overflow},
        TArithmeticCase{TOp::Div, Min, 0, Overflow},
        // Remainder takes the sign of the dividend.
        TArithmeticCase{TOp::Mod, 7, 2, 1}, TArithmeticCase{TOp::Mod, -7, 2, -1},
        TArithmeticCase{TOp::Mod, 7, -2, 1}, TArithmeticCase{TOp::Mod, -7, -2, -1},
        TArithmeticCase{TOp::Mod, Min, -1, 0}, TArithmeticCase{TOp::Mod, Min, Max, -1},
        TArithmeticCase{TOp::Mod, 5, 0, Overflow},
        // Unary minus.
        TArithmeticCase{TOp::Neg, Max, 0, Min + 1}, TArithmeticCase{TOp::Neg, Min + 1, 0, Max},
        TArithmeticCase{TOp::Neg, Min, 0, Overflow}, TArithmeticCase{TOp::Neg, 0, 0, 0}));

// An int may stand on either side of an operator, and an Integer made without a value is 0.
TEST(IntegerConversion, MixesWithIntAndCompares) {
  const Integer X = 10;
  EXPECT_EQ((X + 1).Value(), 11);
  EXPECT_EQ((1 - X).Value(), -9);
  EXPECT_TRUE(X <= 10);
  EXPECT_TRUE(X > -1);
  EXPECT_EQ(X, Integer(10));
  EXPECT_EQ(Integer().Value(), 0);
}

// An index is valid from 0 to Count - 1, so an empty container has none. Negative ones must be
// refused as signed numbers, since converted to size_t they turn into huge positive ones. The last
// row has a count of 2147483648, which doesn't fit in 32 signed bits, so the comparison can't be
// made in that type.
TEST(CheckIndex, AcceptsOnlyIndicesInsideTheContainer) {
  struct TCase {
    std::size_t Count;
    std::int32_t Index;
    bool Valid;
  };
  // Count, index, whether it is valid.
  constexpr auto Cases = std::to_array<TCase>({
      {10, 0, true},
      {10, 9, true},
      {10, -1, false},
      {10, 10, false},
      {0, 0, false},
      {1, 0, true},
      {10, Min, false},
      {10, Max, false},
      {static_cast<std::size_t>(Max) + 1, Max, true},
  });
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "index " << Case.Index << " of " << Case.Count);
    if (Case.Valid) {
      EXPECT_EQ(CheckIndex(Case.Index, Case.Count), static_cast<std::size_t>(Case.Index));
    } else {
      // The cast drops the result, as only the exception matters here.
      EXPECT_THROW(static_cast<void>(CheckIndex(Case.Index, Case.Count)), ERangeError);
    }
  }
}

TEST(IntToStr, WritesDecimalWithLeadingMinus) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(2), "2");
  EXPECT_EQ(IntToStr(-45), "-45");
  EXPECT_EQ(IntToStr(Max), "2147483647");
  // Min has no positive counterpart in 32 bits, so writing a minus and then the negated number
  // would overflow.
  EXPECT_EQ(IntToStr(Min), "-2147483648");
}

}  // namespace
