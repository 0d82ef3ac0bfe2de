// A short run of the guarded-kernel verifier (tools/verify_guards.cpp runs
// 10^9 cases per kernel and road): every kernel on every SIMD road this CPU
// offers, random and adversarial inputs, bit for bit against the x87.
#include <gtest/gtest.h>

#if defined(__x86_64__)
#include "../../tools/guard_verifier.h"
#endif

namespace {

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
