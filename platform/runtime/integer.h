// Checked 32-bit integers: the game's positions, sizes, speeds and counters.
//
// Every operation that would leave the 32-bit signed range throws EIntOverflow instead of
// wrapping, and a bad index throws ERangeError, so an arithmetic fault surfaces as an error the
// program reports rather than as a figure that silently teleports.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>

#include "runtime/sysutils.h"

// Thrown by Integer arithmetic whose exact result does not fit in 32 bits.
class EIntOverflow : public Exception {
 public:
  EIntOverflow() : Exception("Arithmetic overflow") {}
};

// Thrown by checked indexing (see CheckIndex) for an index outside its container.
class ERangeError : public Exception {
 public:
  ERangeError() : Exception("Range check error") {}
};

// A 32-bit signed integer whose +, -, *, / and unary - are checked. Converts implicitly from
// int (so `DX + 1` and `X <= 0` read naturally); the raw value comes back only through Value().
class Integer {
 public:
  constexpr Integer() = default;
  constexpr Integer(std::int32_t Value) : FValue(Value) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] constexpr std::int32_t Value() const { return FValue; }

  friend constexpr Integer operator+(Integer A, Integer B) {
    std::int32_t Result = 0;
    if (__builtin_add_overflow(A.FValue, B.FValue, &Result)) {
      throw EIntOverflow();
    }
    return Result;
  }
  friend constexpr Integer operator-(Integer A, Integer B) {
    std::int32_t Result = 0;
    if (__builtin_sub_overflow(A.FValue, B.FValue, &Result)) {
      throw EIntOverflow();
    }
    return Result;
  }
  friend constexpr Integer operator*(Integer A, Integer B) {
    std::int32_t Result = 0;
    if (__builtin_mul_overflow(A.FValue, B.FValue, &Result)) {
      throw EIntOverflow();
    }
    return Result;
  }
  // Integer division truncating toward zero. Division by zero is reported as an overflow too:
  // either way the exact result does not exist as a 32-bit integer.
  friend constexpr Integer operator/(Integer A, Integer B) {
    if (B.FValue == 0 || (A.FValue == std::numeric_limits<std::int32_t>::min() && B.FValue == -1)) {
      throw EIntOverflow();
    }
    return A.FValue / B.FValue;
  }
  // Remainder with the sign of the dividend, as the truncating division above implies.
  friend constexpr Integer operator%(Integer A, Integer B) {
    if (B.FValue == 0) {
      throw EIntOverflow();
    }
    if (B.FValue == -1) {
      return 0;
    }
    return A.FValue % B.FValue;
  }
  constexpr Integer operator-() const { return Integer(0) - *this; }

  friend constexpr bool operator==(Integer A, Integer B) = default;
  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads the defaulted <=>.
  friend constexpr auto operator<=>(Integer A, Integer B) = default;

  friend std::ostream& operator<<(std::ostream& Out, Integer N) { return Out << N.FValue; }

 private:
  std::int32_t FValue = 0;
};

// Checks that 0 <= Index < Count and returns it as a container index; throws ERangeError otherwise.
constexpr std::size_t CheckIndex(Integer Index, std::size_t Count) {
  if (Index.Value() < 0 || static_cast<std::size_t>(Index.Value()) >= Count) {
    throw ERangeError();
  }
  return static_cast<std::size_t>(Index.Value());
}
