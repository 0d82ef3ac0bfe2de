// Bit-for-bit comparison of doubles, vectors and whole host records: a
// last-bit difference, a zero of the other sign or another NaN is a failure.
// The one comparison every test uses; a failure shows both values.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "grid/uDbl3D.h"
#include "grid/uHostRecords.h"

inline testing::AssertionResult SameBits(double Actual, double Expected) {
  if (std::bit_cast<std::uint64_t>(Actual) == std::bit_cast<std::uint64_t>(Expected))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hexfloat << "got " << Actual << ", expected " << Expected;
}

inline testing::AssertionResult SameBits(const TDbl3D& Actual, const TDbl3D& Expected) {
  if (SameBits(Actual.x, Expected.x) && SameBits(Actual.y, Expected.y) && SameBits(Actual.z, Expected.z))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hexfloat << "got (" << Actual.x << ", " << Actual.y << ", "
                                     << Actual.z << "), expected (" << Expected.x << ", " << Expected.y << ", "
                                     << Expected.z << ")";
}

// The records' bytes as far as the host's layout goes.
inline testing::AssertionResult SameRecord(const TSurfaceGrid& Actual, const TSurfaceGrid& Expected) {
  const auto* A = reinterpret_cast<const unsigned char*>(&Actual);
  const auto* E = reinterpret_cast<const unsigned char*>(&Expected);
  if (std::memcmp(A, E, SurfaceGridKnownSize) == 0) return testing::AssertionSuccess();
  std::size_t First = 0;
  while (A[First] == E[First]) ++First;
  return testing::AssertionFailure() << "the records differ first at byte " << First;
}
