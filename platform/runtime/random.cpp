#include "runtime/random.h"

#include <time.h>  // NOLINT(modernize-deprecated-headers): clock_gettime is POSIX, not C++

#include <random>

namespace {

// The one generator of the process. std::mt19937's output sequence is fixed by the standard,
// unlike the standard distributions, which is why Random maps it to a range itself.
std::mt19937& Generator() {
  static std::mt19937 TheGenerator;
  return TheGenerator;
}

// A uniform value in 0 ... Range-1 for Range >= 1 (Lemire's multiply-and-reject method).
std::uint32_t Below(std::uint32_t Range) {
  std::uint64_t Product = static_cast<std::uint64_t>(Generator()()) * Range;
  auto Low = static_cast<std::uint32_t>(Product);
  if (Low < Range) {
    const std::uint32_t Threshold = (0U - Range) % Range;
    while (Low < Threshold) {
      Product = static_cast<std::uint64_t>(Generator()()) * Range;
      Low = static_cast<std::uint32_t>(Product);
    }
  }
  return static_cast<std::uint32_t>(Product >> 32U);
}

}  // namespace

// Seeds from the system's millisecond tick count, read from POSIX's clock (on Windows,
// winpthreads'), where the C++ library's would keep 64 kB more of that library resident.
void Randomize() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  const auto Milliseconds = static_cast<std::uint64_t>(Now.tv_sec) * 1000U +
                            static_cast<std::uint64_t>(Now.tv_nsec) / 1'000'000U;
  SetRandSeed(static_cast<std::uint32_t>(Milliseconds));
}

void SetRandSeed(std::uint32_t Seed) { Generator().seed(Seed); }

Integer Random(Integer N) {
  const std::int32_t Limit = N.Value();
  if (Limit == 0) {
    return 0;
  }
  if (Limit > 0) {
    return static_cast<std::int32_t>(Below(static_cast<std::uint32_t>(Limit)));
  }
  // N+1 ... 0: the negated draw from 0 ... |N|-1. |N| is computed unsigned so that the most
  // negative N works too.
  const std::uint32_t Magnitude = 0U - static_cast<std::uint32_t>(Limit);
  return -static_cast<std::int32_t>(Below(Magnitude));
}
