// The process-wide random generator: one MT19937, seeded by Randomize.
#pragma once

#include <cstdint>

#include "runtime/integer.h"

// Called once by the window's creation handler: seeds the generator from the system's
// millisecond tick count.
void Randomize();

// Seeds the generator with a fixed value, so that tests and benchmarks replay one game.
void SetRandSeed(std::uint32_t Seed);

// A uniform integer from the generator: 0 ... N-1 for N > 0, 0 for N = 0, N+1 ... 0 for N < 0.
// Exactly uniform (no modulo bias) and the same sequence for the same seed on every platform.
Integer Random(Integer N);
