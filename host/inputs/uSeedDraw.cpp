/*
 * Draws a seed for calls that got none, and words a seed for display, telling how to repeat one
 * that was drawn.
 */
#include "inputs/uSeedDraw.h"

#include <chrono>
#include <random>

std::uint32_t DrawSeed() {
  try {
    std::random_device Source;
    return std::uniform_int_distribution<std::uint32_t>(0, DrawnSeedMaximum)(Source);
  } catch (...) {
    // No random source: the clock still differs from run to run.
    const auto Ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                       std::chrono::system_clock::now().time_since_epoch().count();
    // Folds the high 32 bits into the low ones before masking, so the fast-changing bits of both
    // clocks reach the seed.
    return static_cast<std::uint32_t>(Ticks ^ (Ticks >> 32)) & DrawnSeedMaximum;
  }
}

bool DrawSeedIfNone(TSettingsValues& Values) {
  if (Values.Seed) return false;
  Values.Seed = DrawSeed();
  return true;
}

std::string SeedDescription(std::uint32_t Seed, bool Drawn) {
  const std::string Number = std::to_string(Seed);
  if (!Drawn) return "seed " + Number;
  return "seed " + Number + " (drawn; --seed " + Number + " repeats it)";
}
