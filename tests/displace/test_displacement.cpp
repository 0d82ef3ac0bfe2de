// The arithmetic of one point: the running range and the displacement d.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "displace/uDisplacement.h"

namespace {

struct RangeCase {
  const char* What;
  std::vector<double> Values;  // noise values of the movable points, in walk order
  int Height, Offset;
  std::vector<double> Expected;  // d for each value
};

// Every expected d is exact and derived by hand from the rule
// d = (n - min) / ((max - min) * 128) * Height + Offset / 128 over the range
// [min(1, smallest), max(0, largest)].
TEST(Displacement, HandDerivedCases) {
  const RangeCase Cases[] = {
      {"values within [0, 1]", {0.4, 0.9}, 128, 0, {0.0, 1.0}},
      {"every value above 1: min stays 1", {1.5, 2.5}, 128, 0, {1.0 / 3.0, 1.0}},
      {"single value above 1, defaults", {1.7}, 2, 0, {0.015625}},
      {"Height 0, Offset 64", {0.3, 0.8, 1.9}, 0, 64, {0.5, 0.5, 0.5}},
      {"Height 0, Offset 0", {0.3, 0.8}, 0, 0, {0.0, 0.0}},
      {"Height 128, Offset -128", {0.25, 0.5, 1.25}, 128, -128, {-1.0, -0.75, 0.0}},
      {"bounds: lowest at -1, highest at 2", {0.0, 4.6}, 128, 128, {1.0, 2.0}},
      {"empty range: single value at most 1", {0.7}, 128, 5, {5.0 / 128}},
      {"empty range: equal values", {0.25, 0.25, 0.25}, 40, -3, {-3.0 / 128, -3.0 / 128, -3.0 / 128}},
  };
  for (const RangeCase& C : Cases) {
    SCOPED_TRACE(C.What);
    NoiseRange Range;
    for (double N : C.Values) IncludeInRange(Range, N);
    for (std::size_t I = 0; I < C.Values.size(); ++I) {
      const double D = Displacement(C.Values[I], Range, C.Height, C.Offset);
      EXPECT_TRUE(std::isfinite(D));
      EXPECT_EQ(D, C.Expected[I]) << "value " << C.Values[I];
    }
  }
}

TEST(Displacement, RangeStartsAtOneAndZero) {
  NoiseRange Range;
  EXPECT_EQ(Range.Min, 1.0);
  EXPECT_EQ(Range.Max, 0.0);
  IncludeInRange(Range, 0.5);  // one value changes both
  EXPECT_EQ(Range.Min, 0.5);
  EXPECT_EQ(Range.Max, 0.5);
  IncludeInRange(Range, 3.0);
  IncludeInRange(Range, 0.1);
  EXPECT_EQ(Range.Min, 0.1);
  EXPECT_EQ(Range.Max, 3.0);
}

TEST(Displacement, OneThirdIsRoundedOnceFromExtendedPrecision) {
  NoiseRange Range{1.0, 2.5};
  // 0.5 / 192 * 128 = 1/3; its binary digits 0.0101... never reach a half
  // way point, so the nearest double is 0x1.5555555555555p-2 whichever way
  // the quotient was carried.
  EXPECT_EQ(Displacement(1.5, Range, 128, 0), 0x1.5555555555555p-2);
}

// The move per coordinate is normal * d + coordinate carried in extended
// precision and rounded to nearest double once stored.
TEST(Displacement, MovePointCarriesTheProductInExtendedPrecision) {
  const double OneAndABit = 1.0 + 0x1p-30;
  TDbl3D P{-1.0, -2.0, 1.0};
  const TDbl3D N{OneAndABit, 0.0, 0x1p-53};
  MovePoint(P, N, OneAndABit);
  // (1 + 2^-30)^2 - 1 = 2^-29 + 2^-60 holds in 64 digits and then in 53 as
  // well; in double the product would lose the 2^-60 and leave 2^-29.
  EXPECT_EQ(P.x, 0x1.00000002p-29);
  EXPECT_EQ(P.y, -2.0);
  // 1 + 2^-53 + 2^-83: the 2^-83 is below the extended half step and goes,
  // then 1 + 2^-53 lies half way between doubles and rounds to the even 1.0.
  EXPECT_EQ(P.z, 1.0);
}

}  // namespace
