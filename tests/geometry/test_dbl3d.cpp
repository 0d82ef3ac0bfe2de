#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <random>

#include "grid/uDbl3D.h"
#include "reference/uLiteralNormals.h"
#include "support/bits.h"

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
    // General inputs on which arithmetic in plain double gives other bits. The
    // expected bits come from exact rational arithmetic rounded to a 64-bit
    // significand after every operation and to double at every store.
    {"NormalGeneral1", [] { return Dbl3DNormal({-0.29, 0.36, 2.55}, {-0.21, 0.05, 0.52}, {-1.89, 0.07, 0.78}); },
     {-0x1.095aefabf1c83p-7, 0x1.5f58ce23e7bcfp-1, -0x1.ae89f1aad1e55p-4}},
    {"Normal4General1", [] { return Normal4({-0.29, 0.36, 2.55}, {-0.21, 0.05, 0.52}, {-1.89, 0.07, 0.78}, {1.76, -2.44, -1.18}); },
     {-0x1.a029bec9e2dccp-3, 0x1.73ccd6c23c4d2p-1, -0x1.5047a7024eaafp-1}},
    {"NormalGeneral2", [] { return Dbl3DNormal({-2.46, 1.86, 1.16}, {-2.75, 2.89, 2.79}, {0.92, 0.69, -2.06}); },
     {-0x1.339dcbc0fc319p-3, 0x1.f34d0f2ea201dp-2, -0x1.56dfb66b19dcbp-2}},
    {"Normal4General2", [] { return Normal4({-2.46, 1.86, 1.16}, {-2.75, 2.89, 2.79}, {0.92, 0.69, -2.06}, {-2.91, 0.17, -2.64}); },
     {-0x1.6fcfbd7c6b431p-4, -0x1.cfe3136ea03a1p-1, 0x1.a78123869668cp-2}},
    {"NormalGeneral3", [] { return Dbl3DNormal({-1.86, -1.55, -2.82}, {-0.22, -0.36, 2.05}, {0.11, 0.84, -0.0}); },
     {-0x1.7fe9d89b9acbap-2, 0x1.cc9a7c5d9d77bp-3, 0x1.240a4e8dc6515p-4}},
    {"Normal4General3", [] { return Normal4({2.99, 2.97, 2.04}, {1.25, -1.11, -1.62}, {-1.27, -2.58, 1.6}, {-0.6, 2.08, -0.68}); },
     {-0x1.f857efc7a1bf5p-3, 0x1.f03733520f282p-1, 0x1.033585d0659a5p-7}},
    {"NormalizeGeneral1", [] { return Dbl3DNormalize({-0.27, -2.85, 1.98}); },
     {-0x1.3db8e70c6b227p-4, -0x1.a337863062b0fp-1, 0x1.233ed3cb6234ep-1}},
    {"NormalizeGeneral2", [] { return Dbl3DNormalize({2.42, -1.1, -1.11}); },
     {0x1.ae1dad99a8a00p-1, -0x1.8703b517537a4p-2, -0x1.8a91b468fe209p-2}},
    {"NormalizeGeneral3", [] { return Dbl3DNormalize({0.03, 1.55, 0.02}); },
     {0x1.3d061f78bff88p-6, 0x1.ffdc8d7af5f3ep-1, 0x1.a6b2d4a0fff60p-7}},
    // Where the quotient and the edge difference are rounded twice, through
    // the 64-bit significand to double, and so differ from one rounding.
    {"NormalizeQuotientRoundsViaExtended", [] { return Dbl3DNormalize({-2.74, 1.86, 0.55}); },
     {-0x1.a1e46c5553fa9p-1, 0x1.1badbf4344382p-1, 0x1.4f88b0ad27662p-3}},
    {"NormalEdgeRoundsViaExtended", [] { return Dbl3DNormal({1.2550821131365515, 2.824541303203306, -0.40867908816226217}, {1.2745991892543268e-11, 2.60544918586088e-11, -1.6829007634100074e-12}, {2.25, -2.62, -0.25}); },
     {0x1.a59aa73d6662ap-4, 0x1.1f75a8423d98dp-5, 0x1.1e04c26a487c0p-1}},

};

class ExactVectors : public testing::TestWithParam<HelperCase> {};

TEST_P(ExactVectors, GiveExactBits) {
  EXPECT_TRUE(SameBits(GetParam().Call(), GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(Dbl3D, ExactVectors, testing::ValuesIn(Cases),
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

// Normal4 forms the unit diagonal its two triangles share once; the
// triangles one by one give the same bits.
TEST(Dbl3D, Normal4IsItsTwoTrianglesSummedAndNormalised) {
  std::mt19937 Random(3);
  std::uniform_real_distribution<double> Coordinate(-2, 2);
  const auto Point = [&] { return TDbl3D{Coordinate(Random), Coordinate(Random), Coordinate(Random)}; };
  for (int Case = 0; Case < 10000; ++Case) {
    const TDbl3D A = Point(), B = Point(), C = Point(), D = Point();
    ASSERT_TRUE(SameBits(Normal4(A, B, C, D), Dbl3DNormalize(Dbl3DAdd(Dbl3DNormal(A, B, D), Dbl3DNormal(A, D, C)))));
  }
}

}  // namespace
