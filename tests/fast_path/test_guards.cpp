// The row kernels around a value outside the SIMD roads' range, and a short
// run of the guarded-kernel verifier (tools/verify_guards.cpp runs 10^9
// cases per kernel and road): every kernel on every SIMD road this CPU
// offers, random and adversarial inputs, bit for bit against the x87.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernels/uRoadKernels.h"
#include "support/bits.h"
#include "support/roads.h"

#if defined(__x86_64__)
#include "../../tools/guard_verifier.h"
#endif

namespace {

// The row kernels take a block of points (cell normals) in SIMD only when
// every value it reads lies in their range (+-0 or magnitudes in [2^-200,
// 2^200]); from a block that reads one outside it, the rest of the row goes
// to the x87. One such value at the start, inside and at the end of a
// block, and at the row's ends, in either row and any coordinate: every
// entry keeps the x87's bits.
const double OutsideTheRange[] = {NAN, INFINITY, -1e300, 0x1.0p+201, 0x1.0p-201, 4e-320, -0.0};
const int Positions[] = {0, 1, 6, 7, 8, 9, 63, 64, 65, 128, 250, 255, 256};
constexpr int Cells = 256;

// Two rows of a gently waved sheet, Cells + 1 points each.
std::vector<TDbl3D> WavedRow(int Row) {
  std::vector<TDbl3D> Points(Cells + 1);
  for (int V = 0; V <= Cells; ++V)
    Points[V] = {Row / 8.0, V / 8.0 + 0.001 * Row, 0.3 * std::sin(Row / 5.0) * std::cos(V / 7.0)};
  return Points;
}

using RowKernels = RoadTest<>;
INSTANTIATE_TEST_SUITE_P(EveryRoad, RowKernels, testing::ValuesIn(AllRoads), RoadParamName);

TEST_P(RowKernels, CellsKeepTheX87sBitsAroundAPointOutsideTheRange) {
  for (double Odd : OutsideTheRange)
    for (int Position : Positions)
      for (int Where = 0; Where < 6; ++Where) {
        SCOPED_TRACE(testing::Message() << Odd << " at " << Position << ", row and coordinate " << Where);
        std::vector<TDbl3D> Here = WavedRow(4), Next = WavedRow(5), Row(Cells);
        TDbl3D& P = (Where < 3 ? Here : Next)[Position];
        (Where % 3 == 0 ? P.x : Where % 3 == 1 ? P.y : P.z) = Odd;
        Kernels().FaceRow(Here.data(), Next.data(), Cells, Row.data());
        for (int V = 0; V < Cells; ++V)
          ASSERT_TRUE(SameBits(Row[V], Normal4(Here[V], Next[V], Here[V + 1], Next[V + 1]))) << "cell " << V;
      }
}

TEST_P(RowKernels, PointNormalsKeepTheX87sBitsAroundATermOutsideTheRange) {
  std::vector<TDbl3D> Prev(Cells), Cur(Cells);
  {
    const std::vector<TDbl3D> A = WavedRow(3), B = WavedRow(4), C = WavedRow(5);
    for (int V = 0; V < Cells; ++V)
      Prev[V] = Normal4(A[V], B[V], A[V + 1], B[V + 1]), Cur[V] = Normal4(B[V], C[V], B[V + 1], C[V + 1]);
  }
  for (double Odd : OutsideTheRange)
    for (int Position : Positions) {
      if (Position >= Cells) continue;
      for (int Where = 0; Where < 6; ++Where) {
        SCOPED_TRACE(testing::Message() << Odd << " at " << Position << ", row and component " << Where);
        std::vector<TDbl3D> P = Prev, C = Cur, Out(Cells - 1);
        TDbl3D& T = (Where < 3 ? P : C)[Position];
        (Where % 3 == 0 ? T.x : Where % 3 == 1 ? T.y : T.z) = Odd;
        Kernels().VertexRow(P.data(), C.data(), Cells - 1, Out.data());
        for (int I = 0; I < Cells - 1; ++I)
          ASSERT_TRUE(SameBits(Out[I], Dbl3DNormalize(Dbl3DAdd4(P[I], P[I + 1], C[I], C[I + 1])))) << "point " << I;
      }
    }
}

#if defined(__x86_64__)

using namespace guard_verifier;

// 10^6 cases per kernel and road: enough to meet every guard's refusal many
// times over; the 10^9 run is the verifier's.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t Cases = 500'000;  // the sanitizers slow every case down
#else
constexpr std::uint64_t Cases = 1'000'000;
#endif

struct GuardCase {
  TRoad Road;
  TKernel Kernel;
};

std::vector<GuardCase> GuardCases() {
  std::vector<GuardCase> All;
  for (TRoad Road : {TRoad::Avx2, TRoad::Avx512})
    for (TKernel Kernel : AllKernels) All.push_back({Road, Kernel});
  return All;
}

class GuardedKernel : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardedKernel, GivesTheX87sBitsOnRandomAndAdversarialInputs) {
  const GuardCase& R = GetParam();
  if (!RoadAvailable(R.Road)) GTEST_SKIP() << RoadName(R.Road) << ": this CPU lacks it";
  const TResult Result = Verify(R.Kernel, R.Road, Cases, 0x7e57ull + static_cast<std::uint64_t>(R.Kernel));
  EXPECT_EQ(Result.Mismatches, 0u) << "first: " << Result.FirstMismatch;
  // Most lanes stay on the SIMD road; only the doubtful and out-of-range ones
  // go back.
  EXPECT_LT(Result.OnX87, Result.Cases * 3 / 5);
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, GuardedKernel, testing::ValuesIn(GuardCases()),
                         [](const testing::TestParamInfo<GuardCase>& Info) {
                           std::string Name = std::string(RoadName(Info.param.Road)) + "_" +
                                              KernelName(Info.param.Kernel);
                           for (char& C : Name)
                             if (C == '-') C = '_';
                           return Name;
                         });

#else

TEST(GuardedKernel, OnlyOnX86_64) { GTEST_SKIP() << "the SIMD roads exist on x86-64 only"; }

#endif

}  // namespace
