// The road of each kernel is measured on the CPU at a process's first call.
// Whatever mix the measurement picks, the call lands on the literal form's
// bits: every mix of the roads this CPU offers is held against it here, and
// so is a first call, which measures.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "displace/uExecute.h"
#include "kernels/uKernelChoice.h"
#include "support/bits.h"
#include "support/grids.h"
#include "support/loaded_settings.h"
#include "support/reference_call.h"

namespace {

std::vector<TRoad> AvailableRoads() {
  std::vector<TRoad> Roads;
  for (TRoad Road : AllRoads)
    if (RoadAvailable(Road)) Roads.push_back(Road);
  return Roads;
}

// Every road for every kernel; the smoothing's only SIMD form is AVX-512's.
std::vector<TKernelRoads> EveryMix() {
  const std::vector<TRoad> Roads = AvailableRoads();
  std::vector<TRoad> SmoothRoads{TRoad::X87};
  if (RoadAvailable(TRoad::Avx512)) SmoothRoads.push_back(TRoad::Avx512);
  std::vector<TKernelRoads> Mixes;
  for (TRoad Face : Roads)
    for (TRoad Vertex : Roads)
      for (TRoad Draws : Roads)
        for (TRoad Smooth : SmoothRoads) Mixes.push_back({{Face, Vertex, Draws, Smooth}});
  return Mixes;
}

std::string MixName(const TKernelRoads& Mix) {
  std::string Name;
  for (int Kernel = 0; Kernel < KernelCount; ++Kernel)
    Name += std::string(Kernel ? ", " : "") + KernelNames[Kernel] + " " + RoadName(Mix.Of[Kernel]);
  return Name;
}

struct MixCase {
  std::uint8_t Kind;
  bool SeamlessMode;
};

class KernelMix : public testing::Test {
 protected:
  void TearDown() override {
    RegLoad("", ".");
    NoiseSeed.reset();
  }
  const std::unique_ptr<TSurfaceGrid> Input = AllocateGrid(), Expected = AllocateGrid(), Result = AllocateGrid();
};

TEST_F(KernelMix, EveryMixLandsOnTheLiteralForm) {
  const LiteralSettings S{.Height = 110, .Offset = -30, .Scale = 3, .Persistence = 0.7f, .Seed = 606};
  const MixCase Cases[] = {{gkSphere, false}, {gkTorus, false}, {gkSheet, false}, {gkTube, false},
                           {gkSphere, true},  {gkTorus, true},  {gkTube, true}};
  const std::vector<TKernelRoads> Mixes = EveryMix();
  std::mt19937 Random(17);
  for (const MixCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(C.Kind) << (C.SeamlessMode ? ", seamless" : ""));
    ResetRandomGrid(*Input, C.Kind, 33, 29, Random);
    CopyGridInto(*Expected, *Input);
    ReferenceExecute(*Expected, S, C.SeamlessMode);
    for (const TKernelRoads& Mix : Mixes) {
      SCOPED_TRACE(MixName(Mix));
      StoreLoadedSettings(S, C.SeamlessMode);
      TCallMachine Machine = MachineOnRoads(Mix);
      CopyGridInto(*Result, *Input);
      Execute(*Result, Machine);
      ASSERT_TRUE(SameRecord(*Result, *Expected));
    }
  }
}

TEST_F(KernelMix, TheMeasurementNamesOnlyRoadsThisCpuOffers) {
  alignas(64) static unsigned char Scratch[KernelTrialBytes];
  for (int Run = 0; Run < 3; ++Run) {
    const TKernelRoads Roads = MeasureKernelRoads(Scratch);
    SCOPED_TRACE(MixName(Roads));
    for (int Kernel = 0; Kernel < KernelCount; ++Kernel) EXPECT_TRUE(RoadAvailable(Roads.Of[Kernel]));
    EXPECT_EQ(Roads.Of[kSmoothStrip], RoadAvailable(TRoad::Avx512) ? TRoad::Avx512 : TRoad::X87);
    if (AvailableRoads().size() == 1) {
      EXPECT_EQ(Roads, EveryKernelOn(TRoad::X87));
    }
  }
}

// A process's first call measures, keeps what it found, and the calls
// after it take the same kernels.
TEST_F(KernelMix, AFirstCallMeasuresAndLandsOnTheLiteralForm) {
  const LiteralSettings S{.Height = 64, .Offset = 5, .Scale = 2, .Persistence = 0.5f, .Seed = 9};
  std::mt19937 Random(23);
  TCallMachine Machine;
  for (int Call = 0; Call < 2; ++Call) {
    ResetRandomGrid(*Input, gkTorus, 40, 21, Random);
    CopyGridInto(*Expected, *Input);
    ReferenceExecute(*Expected, S, false);
    StoreLoadedSettings(S);
    CopyGridInto(*Result, *Input);
    const TKernelRoads Before = Machine.Roads;
    Execute(*Result, Machine);
    ASSERT_TRUE(Machine.Measured);
    if (Call > 0) {
      EXPECT_EQ(Machine.Roads, Before);
    }
    const TRoadKernels Expect = KernelsOn(Machine.Roads);
    EXPECT_TRUE(Machine.Kernels.FaceRow == Expect.FaceRow && Machine.Kernels.VertexRow == Expect.VertexRow &&
                Machine.Kernels.FillDraws == Expect.FillDraws && Machine.Kernels.SmoothStrip == Expect.SmoothStrip);
    EXPECT_NE(Machine.BlockSources, 0u);
    EXPECT_TRUE(SameRecord(*Result, *Expected));
  }
}

}  // namespace
