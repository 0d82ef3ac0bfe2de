#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "geometry/bits.h"
#include "geometry/uDbl3D.h"

namespace {

struct HelperCase {
  std::string Name;
  std::function<TDbl3D()> Call;
  TDbl3D Expected;
};

const double Nan = std::numeric_limits<double>::quiet_NaN();
const double HalfRoot2 = 0x1.6a09e667f3bccp-1;  // 1 / sqrt(2), the sqrt rounded to double first

const HelperCase Cases[] = {
    {"AddPlain", [] { return Dbl3DAdd({1, 2, 3}, {4, 5, -6}); }, {5, 7, -3}},
    // 1 + (2^-53 + 2^-78) rounds to 1 + 2^-53 in extended precision, a tie
    // that the rounding to double takes to even: 1, where a sum done in
    // double would give 1 + 2^-52.
    {"AddRoundsViaExtended", [] { return Dbl3DAdd({0, 1, 0}, {0, 0x1p-53 + 0x1p-78, 0}); }, {0, 1, 0}},
    // x: the two small terms survive together only when summed before rounding.
    // y: 1e20 + 1 is 1e20 in extended precision, so the order of the terms shows.
    {"Add4SumsOnceInOrder",
     [] { return Dbl3DAdd4({1, 1e20, 1}, {0x1p-53, 1, 2}, {0x1p-53, -1e20, 3}, {0, 0, 4}); },
     {1 + 0x1p-52, 0, 10}},
    {"Normalize345", [] { return Dbl3DNormalize({3, 0, 4}); }, {0.6, 0, 0.8}},
    {"NormalizeZero", [] { return Dbl3DNormalize({0, 0, 0}); }, {0, 0, 0}},
    {"NormalizeTiny", [] { return Dbl3DNormalize({1e-200, 0, 0}); }, {1, 0, 0}},
    {"NormalizeHuge", [] { return Dbl3DNormalize({1e200, 0, 0}); }, {1, 0, 0}},
    {"NormalizeTinyNegative", [] { return Dbl3DNormalize({0, -1e-200, 0}); }, {0, -1, 0}},
    {"NormalizeNanIsZero", [] { return Dbl3DNormalize({Nan, 1, 0}); }, {0, 0, 0}},
    {"NormalEdgeLengthsDoNotMatter", [] { return Dbl3DNormal({0, 0, 0}, {2, 0, 0}, {0, 5, 0}); }, {0, 0, 1}},
    {"NormalIsSineWeighted", [] { return Dbl3DNormal({0, 0, 0}, {1, 0, 0}, {1, 1, 0}); }, {0, 0, HalfRoot2}},
    {"NormalZeroEdge", [] { return Dbl3DNormal({1, 1, 1}, {1, 1, 1}, {4, 5, 6}); }, {0, 0, 0}},
    {"NormalCollinear", [] { return Dbl3DNormal({0, 0, 0}, {1, 0, 0}, {3, 0, 0}); }, {0, 0, 0}},
    {"Normal4UnitSquare", [] { return Normal4({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}); }, {0, 0, 1}},
    {"Normal4UnitSquareSwapped", [] { return Normal4({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}); }, {0, 0, -1}},
    {"Normal4DegenerateTriangle", [] { return Normal4({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}); }, {0, 0, 1}},
    {"Normal4AllCornersEqual", [] { return Normal4({2, 3, 4}, {2, 3, 4}, {2, 3, 4}, {2, 3, 4}); }, {0, 0, 0}},
};

class WorkedVectors : public testing::TestWithParam<HelperCase> {};

TEST_P(WorkedVectors, GiveExactBits) {
  EXPECT_TRUE(SameBits(GetParam().Call(), GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(Dbl3D, WorkedVectors, testing::ValuesIn(Cases),
                         [](const auto& Info) { return Info.param.Name; });

TEST(Dbl3D, ResultStoredIntoItsOwnArgument) {
  const TDbl3D A{0.3, -1.7, 2.9}, B{1.1, 0.4, -0.8}, C{-2.5, 3.3, 0.6}, D{0.9, 2.2, 1.4};

  TDbl3D X = A;
  X = Dbl3DAdd(X, B);
  EXPECT_TRUE(SameBits(X, Dbl3DAdd(A, B)));

  X = D;
  X = Dbl3DAdd4(A, B, C, X);
  EXPECT_TRUE(SameBits(X, Dbl3DAdd4(A, B, C, D)));

  X = A;
  X = Dbl3DNormalize(X);
  EXPECT_TRUE(SameBits(X, Dbl3DNormalize(A)));

  X = A;
  X = Dbl3DNormal(X, B, C);
  EXPECT_TRUE(SameBits(X, Dbl3DNormal(A, B, C)));

  X = C;
  X = Normal4(A, B, X, D);
  EXPECT_TRUE(SameBits(X, Normal4(A, B, C, D)));
}

}  // namespace
