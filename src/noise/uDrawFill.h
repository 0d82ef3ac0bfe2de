// Successive draws of the 64-bit Mersenne Twister, the generator the noise
// table is filled from, written out so that the state update, the tempering
// and the conversion run several words at a time on the SIMD roads. Every
// road gives the draws std::mt19937_64 gives, bit for bit; it is all integer
// work but for the last conversion, which is exact.
#pragma once

#include <cstdint>

#include "roads/uArithPath.h"

// Out[i] = the top 53 bits of the generator's (i + 1)-th output after seeding
// with Seed, times 2^-53: a real in [0, 1). Count may be any number from 0 up.
// Allocates nothing; its state (2.5 KB) lives on the stack.
void FillDraws(std::uint64_t Seed, double* Out, int Count);
void FillDrawsOn(TArithPath Path, std::uint64_t Seed, double* Out, int Count);
