// The 64-bit Mersenne Twister, the generator the noise table is filled from:
// its parameters, its seeding and its one-word tempering, as the
// generator's definition has them (std::mt19937_64 gives the same words).
#pragma once

#include <cstdint>

namespace mt64 {

// 312 words of state, the second word of each step 156 words on, the lower
// 31 bits of a word from its successor; the tempering shifts and masks; the
// seeding multiplier.
inline constexpr int StateWords = 312;
inline constexpr int Shift = 156;
// The widest block of words a lane set twists at once. The state carries
// this many words more, a copy of its first words, so that blocks read
// across its end as across the middle.
inline constexpr int WrapCopyWords = 8;
// Words below this take the word Shift ahead (past the end: the copy), words
// from it on the word Shift back: the first block boundary at or after
// StateWords - Shift.
inline constexpr int FarAheadEnd = (StateWords - Shift + WrapCopyWords - 1) / WrapCopyWords * WrapCopyWords;
inline constexpr std::uint64_t LowerMask = (std::uint64_t{1} << 31) - 1;
inline constexpr std::uint64_t UpperMask = ~LowerMask;
inline constexpr std::uint64_t MatrixA = 0xb5026f5aa96619e9;
inline constexpr int TemperU = 29;
inline constexpr std::uint64_t TemperD = 0x5555555555555555;
inline constexpr int TemperS = 17;
inline constexpr std::uint64_t TemperB = 0x71d67fffeda60000;
inline constexpr int TemperT = 37;
inline constexpr std::uint64_t TemperC = 0xfff7eee000000000;
inline constexpr int TemperL = 43;
inline constexpr std::uint64_t SeedMultiplier = 6364136223846793005;

static_assert(StateWords % WrapCopyWords == 0 && FarAheadEnd + Shift <= StateWords + WrapCopyWords,
              "every block of up to WrapCopyWords words must lie wholly on one side of both wrap points");

inline void SeedState(std::uint64_t Seed, std::uint64_t* X) {
  X[0] = Seed;
  for (int i = 1; i < StateWords; ++i)
    X[i] = SeedMultiplier * (X[i - 1] ^ (X[i - 1] >> 62)) + static_cast<std::uint64_t>(i);
}

}  // namespace mt64
