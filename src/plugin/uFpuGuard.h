// Keeps the calling thread's floating-point control settings as they were:
// the x87 control word and the control bits of MXCSR are saved on entry and
// put back on every way out. Status flags raised in between are left alone.
#pragma once

#include <cstdint>

struct FpuControlGuard {
#if defined(__i386__) || defined(__x86_64__)
  std::uint16_t X87Control;
#if defined(__SSE__)
  std::uint32_t Mxcsr;
  static constexpr std::uint32_t MxcsrControlBits = 0xFFC0;  // masks, RC, DAZ, FZ
#endif

  FpuControlGuard() {
    __asm__ volatile("fnstcw %0" : "=m"(X87Control));
#if defined(__SSE__)
    __asm__ volatile("stmxcsr %0" : "=m"(Mxcsr));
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
#endif
  FpuControlGuard(const FpuControlGuard&) = delete;
  FpuControlGuard& operator=(const FpuControlGuard&) = delete;
};
