// Grids of tiny but normal coordinates with the host's underflow and
// denormal-operand traps unmasked: the literal form raises neither (every
// value it stores is normal), so no road may. A SIMD lane's guard may form an
// error term far below the smallest normal double; such a lane must not
// trap. Each road runs in a forked child, so a trap fails the test; so does
// a process's first call, which measures the roads under the host's traps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "displace/uExecute.h"
#include "support/bits.h"
#include "roads/uRoad.h"
#include "settings/uSettings.h"
#include "support/child_process.h"
#include "support/grids.h"
#include "support/loaded_settings.h"
#include "reference/uLiteralExecute.h"

namespace {

// x87: the denormal (bit 1) and underflow (bit 4) masks; MXCSR: bits 8 and 11.
void UnmaskUnderflowAndDenormal() {
  std::uint16_t X87;
  __asm__ volatile("fnstcw %0" : "=m"(X87));
  X87 = static_cast<std::uint16_t>(X87 & ~(0x02 | 0x10));
  __asm__ volatile("fclex");
  __asm__ volatile("fldcw %0" : : "m"(X87));
  std::uint32_t Mxcsr;
  __asm__ volatile("stmxcsr %0" : "=m"(Mxcsr));
  Mxcsr = (Mxcsr & ~std::uint32_t{0x3F}) & ~std::uint32_t{0x100 | 0x800};
  __asm__ volatile("ldmxcsr %0" : : "m"(Mxcsr));
}

struct TinyCase {
  const char* Name;
  std::uint8_t Kind;
  int NumU, NumV;
  int Exponent;  // the coordinates' scale, 2^Exponent
};

const TinyCase TinyCases[] = {
    {"Sheet2x9At970", gkSheet, 2, 9, -970},    {"Sheet9x9At1000", gkSheet, 9, 9, -1000},
    {"Sphere9x7At970", gkSphere, 9, 7, -970},  {"Torus8x8At990", gkTorus, 8, 8, -990},
    {"Tube17x5At1000", gkTube, 17, 5, -1000},  {"Sheet33x33At960", gkSheet, 33, 33, -960},
};

// The kind's shape scaled by 2^Exponent and nudged by random amounts, so
// that the cell differences are inexact; seams closed as a host lays them.
std::unique_ptr<TSurfaceGrid> TinyGrid(const TinyCase& C) {
  auto Grid = NewShape(C.Kind, C.NumU, C.NumV);
  std::mt19937 Random(static_cast<unsigned>(C.NumU * 1000 + C.NumV));
  std::uniform_real_distribution<double> Nudge(-0.3, 0.3);
  for (int U = 0; U < C.NumU; ++U)
    for (int V = 0; V < C.NumV; ++V) {
      TDbl3D& P = Grid->Points[U][V];
      P = {std::ldexp(P.x + Nudge(Random), C.Exponent), std::ldexp(P.y + Nudge(Random), C.Exponent),
           std::ldexp(P.z + Nudge(Random), C.Exponent)};
    }
  CloseSeams(*Grid);
  return Grid;
}

void PrintTo(const TinyCase& C, std::ostream* Os) { *Os << C.Name; }

class TinyGrids : public testing::TestWithParam<TinyCase> {};

TEST_P(TinyGrids, NoRoadTrapsWhereTheLiteralFormDoesNot) {
  const TinyCase& Case = GetParam();
  const LiteralSettings S{.Height = 128, .Offset = -64, .Scale = 3, .Persistence = 0.5f, .Seed = 5};
  std::vector<TCallMachine> Machines(1);  // the first: a first call, which measures
  for (TRoad Road : AllRoads)
    if (RoadAvailable(Road)) Machines.push_back(MachineOnRoad(Road));
  for (TCallMachine& Machine : Machines) {
    SCOPED_TRACE(Machine.Measured ? RoadName(Machine.Roads.Of[kFaceRow]) : "first call");
    auto Grid = TinyGrid(Case);
    auto Expected = CopyGrid(*Grid);
    const child::Outcome Outcome = child::RunInChild([&] {
      StoreLoadedSettings(S);
      UnmaskUnderflowAndDenormal();
      LiteralExecute(*Expected, S);  // the literal form does not trap here
      Execute(*Grid, Machine);
      return SameRecord(*Grid, *Expected) ? 0 : 32;
    });
    EXPECT_TRUE(Outcome.Succeeded()) << Outcome.Describe() << " (32: not the literal form's bits)";
  }
}

INSTANTIATE_TEST_SUITE_P(UnderflowUnmasked, TinyGrids, testing::ValuesIn(TinyCases),
                         [](const testing::TestParamInfo<TinyCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
