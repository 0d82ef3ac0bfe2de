/*
 * Names each arithmetic road, tells whether this CPU and build can take it, and picks the widest
 * road it can.
 */
#include "roads/uRoad.h"

const char* RoadName(TRoad Road) {
  switch (Road) {
    case TRoad::X87: return "x87";
    case TRoad::Avx2: return "avx2";
    case TRoad::Avx512: return "avx512";
  }
  // Reached only for a value outside the three enumerators, such as an integer cast to TRoad.
  return "?";
}

bool RoadAvailable(TRoad Road) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  switch (Road) {
    case TRoad::X87: return true;
    case TRoad::Avx2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case TRoad::Avx512:
      // DQ for the 64-bit integer conversions of the draws and the smoothing.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }
  return false;
#else
  return Road == TRoad::X87;
#endif
}

// Tries roads from widest down, ending at X87, which RoadAvailable grants on every build.
TRoad WidestRoad() {
  if (RoadAvailable(TRoad::Avx512)) return TRoad::Avx512;
  if (RoadAvailable(TRoad::Avx2)) return TRoad::Avx2;
  return TRoad::X87;
}
