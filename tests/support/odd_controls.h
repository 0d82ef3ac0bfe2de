// A library call made under floating-point controls a host may have set
// (single precision and rounding toward zero on the x87, toward zero and
// flush-to-zero in SSE): the controls must come back exactly as they were.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "displace/uFpuGuard.h"

// Runs Call under the odd controls, puts the test's own back, checks that
// the call left the odd ones as it found them, and returns its status.
template <class TCall>
int RunUnderOddControls(TCall Call) {
  const FpuControls Before = FpuControls::Current();
  FpuControls Odd = Before;
  Odd.X87Control = static_cast<std::uint16_t>((Before.X87Control & ~0x0F00) | 0x0C00);  // single, toward zero
#if defined(__SSE__)
  Odd.Mxcsr = (Before.Mxcsr & ~0x6000u) | 0x6000u | 0x8040u;  // toward zero, flush to zero
#endif
  Odd.Apply();
  const int Status = Call();
  const FpuControls After = FpuControls::Current();
  Before.Apply();
  EXPECT_EQ(After.X87Control, Odd.X87Control);
#if defined(__SSE__)
  EXPECT_EQ(After.Mxcsr & 0xFFC0u, Odd.Mxcsr & 0xFFC0u);
#endif
  return Status;
}
