/*
 * Chooses the arithmetic road lazily and caches it in Active. ForceArithPath overrides the choice,
 * but only with a road this CPU offers.
 */
#include "roads/uArithPath.h"

namespace {

// -1 until the first call asks; then the active road.
int Active = -1;

}  // namespace

const char* ArithPathName(TArithPath Path) {
  switch (Path) {
    case TArithPath::X87: return "x87";
    case TArithPath::Avx2: return "avx2";
    case TArithPath::Avx512: return "avx512";
  }
  // Reached only for a value outside the enum's three members.
  return "?";
}

bool ArithPathAvailable(TArithPath Path) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // Lets the feature checks below work even when they are called before static constructors have
  // run.
  __builtin_cpu_init();
  switch (Path) {
    case TArithPath::X87: return true;
    case TArithPath::Avx2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case TArithPath::Avx512:
      // DQ for the 64-bit integer conversions the lattice smoothing takes.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }
  return false;
#else
  return Path == TArithPath::X87;
#endif
}

TArithPath BestArithPath() {
  if (ArithPathAvailable(TArithPath::Avx512)) return TArithPath::Avx512;
  if (ArithPathAvailable(TArithPath::Avx2)) return TArithPath::Avx2;
  return TArithPath::X87;
}

TArithPath ActiveArithPath() {
  // The first call caches the best road, and the CPU is never checked again. A ForceArithPath made
  // earlier sets Active, so BestArithPath is then never called.
  if (Active < 0) Active = static_cast<int>(BestArithPath());
  return static_cast<TArithPath>(Active);
}

bool ForceArithPath(TArithPath Path) {
  if (!ArithPathAvailable(Path)) return false;
  Active = static_cast<int>(Path);
  return true;
}
