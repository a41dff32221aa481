#pragma once
// The program's one source of chance: a 15-bit linear congruential generator, so that effects
// seeded alike draw alike on every machine. Not for anything that must be unpredictable.
//
// Each draw steps state = state * 214013 + 2531011 (mod 2^32) and returns bits 16..30 of the new
// state. The state starts as if seeded with 1: the first draws are 41, 18467, 6334.

#include <cstdint>

namespace base {

// A value in [0, 32767].
int Rand15();
void SeedRand15(std::uint32_t seed);

inline constexpr int kRand15Max = 0x7fff;

}  // namespace base
