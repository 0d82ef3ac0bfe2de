// Bit-for-bit comparison of doubles and vectors: a last-bit difference, or a
// zero of the other sign, is a failure.
#pragma once

#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "grid/uDbl3D.h"

inline testing::AssertionResult SameBits(const TDbl3D& Actual, const TDbl3D& Expected) {
  const bool Same = std::bit_cast<std::uint64_t>(Actual.x) == std::bit_cast<std::uint64_t>(Expected.x) &&
                    std::bit_cast<std::uint64_t>(Actual.y) == std::bit_cast<std::uint64_t>(Expected.y) &&
                    std::bit_cast<std::uint64_t>(Actual.z) == std::bit_cast<std::uint64_t>(Expected.z);
  if (Same) return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hexfloat << "got (" << Actual.x << ", " << Actual.y
                                     << ", " << Actual.z << "), expected (" << Expected.x << ", "
                                     << Expected.y << ", " << Expected.z << ")";
}
