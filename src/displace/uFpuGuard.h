// The calling thread's floating-point control settings: the x87 control word
// and the control bits of MXCSR are saved on entry and put back on every way
// out. Status flags raised in between are left alone.
#pragma once

#include <cstdint>

struct FpuControlGuard {
#if defined(__i386__) || defined(__x86_64__)
  static constexpr std::uint16_t X87PrecisionAndRounding = 0x0F00;
  static constexpr std::uint16_t X87Extended = 0x0300;  // 64-bit significand, round to nearest
  std::uint16_t X87Control;
#if defined(__SSE__)
  static constexpr std::uint32_t MxcsrControlBits = 0xFFC0;  // DAZ, masks, rounding, FZ
  static constexpr std::uint32_t MxcsrRoundingAndFlush = 0xE040;  // rounding, FZ, DAZ
  std::uint32_t Mxcsr;
#endif

  FpuControlGuard() {
    __asm__ volatile("fnstcw %0" : "=m"(X87Control));
#if defined(__SSE__)
    __asm__ volatile("stmxcsr %0" : "=m"(Mxcsr));
#endif
  }

  // The library computes in extended precision (64-bit significand) with
  // rounding to nearest, and denormals as IEEE 754 has them; a host may have
  // set otherwise. The exception masks stay exactly as the host set them.
  void UseExtendedPrecisionRoundToNearest() const {
    const std::uint16_t Control = static_cast<std::uint16_t>(
        (X87Control & ~X87PrecisionAndRounding) | X87Extended);
    __asm__ volatile("fldcw %0" : : "m"(Control));
#if defined(__SSE__)
    const std::uint32_t Csr = Mxcsr & ~MxcsrRoundingAndFlush;
    __asm__ volatile("ldmxcsr %0" : : "m"(Csr));
#endif
  }

  ~FpuControlGuard() {
    __asm__ volatile("fldcw %0" : : "m"(X87Control));
#if defined(__SSE__)
    std::uint32_t Now;
    __asm__ volatile("stmxcsr %0" : "=m"(Now));
    Now = (Now & ~MxcsrControlBits) | (Mxcsr & MxcsrControlBits);
    __asm__ volatile("ldmxcsr %0" : : "m"(Now));
#endif
  }
#else
  FpuControlGuard() = default;
  void UseExtendedPrecisionRoundToNearest() const {}
#endif
  FpuControlGuard(const FpuControlGuard&) = delete;
  FpuControlGuard& operator=(const FpuControlGuard&) = delete;
};

// The controls a call computes under, as taken on its calling thread, and
// laid onto another thread that shares the call's work for as long as the
// scope lasts (that thread's own come back after it): the host's exception
// masks, extended precision, rounding to nearest.
struct FpuControls {
#if defined(__i386__) || defined(__x86_64__)
  std::uint16_t X87Control = 0x037F;
#if defined(__SSE__)
  std::uint32_t Mxcsr = 0x1F80;
#endif
  static FpuControls Current() {
    FpuControls C;
    __asm__ volatile("fnstcw %0" : "=m"(C.X87Control));
#if defined(__SSE__)
    __asm__ volatile("stmxcsr %0" : "=m"(C.Mxcsr));
#endif
    return C;
  }
  void Apply() const {
    __asm__ volatile("fldcw %0" : : "m"(X87Control));
#if defined(__SSE__)
    __asm__ volatile("ldmxcsr %0" : : "m"(Mxcsr));
#endif
  }
#else
  static FpuControls Current() { return {}; }
  void Apply() const {}
#endif
};

struct FpuControlsScope {
  FpuControlGuard Own;
  explicit FpuControlsScope(const FpuControls& Call) { Call.Apply(); }
};
