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

TEST(Displacement, WorkedCases) {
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
  // (0.5 / (1.5 * 128)) * 128 carried in long double, then one rounding.
  const long double Exact = (0.5L / (1.5L * 128.0L)) * 128.0L;
  EXPECT_EQ(Displacement(1.5, Range, 128, 0), static_cast<double>(Exact));
}

TEST(Displacement, MovePointIsNormalTimesDPlusCoordinate) {
  TDbl3D P{1.0, -2.0, 0.1};
  const TDbl3D N{0.6, 0.0, 0.8};
  MovePoint(P, N, 0.3);
  EXPECT_EQ(P.x, static_cast<double>(static_cast<long double>(0.6) * 0.3 + 1.0L));
  EXPECT_EQ(P.y, -2.0);
  EXPECT_EQ(P.z, static_cast<double>(static_cast<long double>(0.8) * 0.3 + static_cast<long double>(0.1)));
}

}  // namespace
