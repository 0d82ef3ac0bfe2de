// The floating-point environment a guarded SIMD kernel runs in.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
// A SIMD kernel runs with underflow and denormal-operand masked, and what
// those two flag inside it is dropped on the way out; every other flag it
// raises stays raised, and the host's controls and earlier flags come back
// as they were. The guards form error terms and bounds far below a lane's
// result, which may underflow (a grid of tiny but normal coordinates), where
// the x87 road, whose every intermediate has the extended exponent range,
// underflows nowhere. A lane the kernel keeps has the x87 road's result:
// rounded from at least 2^-900, or exact; an exact result below the normal
// range (a difference of nearly equal tiny coordinates) is the one case
// where the x87 road raises one of the two (at its store, or when it loads
// that value again) and the kernel drops it: never a trap more than the x87
// road's, at most one fewer. A lane the guard refuses is recomputed on the
// x87, which raises its own flags in its own status word, as the x87 road
// does.
struct QuietTinyLanes {
  static constexpr std::uint32_t Masks = 0x0100 | 0x0800;  // denormal, underflow
  static constexpr std::uint32_t Dropped = 0x02 | 0x10;    // their flags
  static constexpr std::uint32_t Flags = 0x3F;
  std::uint32_t Before;

  QuietTinyLanes() {
    __asm__ volatile("stmxcsr %0" : "=m"(Before));
    const std::uint32_t Quiet = Before | Masks;
    __asm__ volatile("ldmxcsr %0" : : "m"(Quiet));
  }
  ~QuietTinyLanes() {
    std::uint32_t Now;
    __asm__ volatile("stmxcsr %0" : "=m"(Now));
    const std::uint32_t After = Before | (Now & Flags & ~Dropped);
    __asm__ volatile("ldmxcsr %0" : : "m"(After));
  }
  QuietTinyLanes(const QuietTinyLanes&) = delete;
  QuietTinyLanes& operator=(const QuietTinyLanes&) = delete;
};

// QuietLanes<Kernel>::Run calls the guarded SIMD kernel Kernel with the same
// arguments inside a QuietTinyLanes: the form a road's table holds.
template <auto Kernel>
struct QuietLanes;

template <class TResult, class... TArgs, TResult (*Kernel)(TArgs...)>
struct QuietLanes<Kernel> {
  static TResult Run(TArgs... Args) {
    QuietTinyLanes Quiet;
    return Kernel(Args...);
  }
};
#endif
