// The host's floating-point environment across the library: the x87 control
// word and the MXCSR control bits are the same after loading and after every
// call as before, whatever the host had set, and with traps for invalid
// operations, division by zero and overflow enabled no in-contract call
// raises one. Everything runs in forked children: a load happens once per
// process, and a trap must fail the test rather than end the test binary.
// Built for x86 only.
#include <fenv.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/grids.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "the x87 and MXCSR control tests are for x86 only"
#endif

namespace {

constexpr std::uint32_t MxcsrControlBits = 0xFFC0;  // masks, RC, DAZ, FZ

struct FpControls {
  std::uint16_t X87 = 0;
  std::uint32_t Mxcsr = 0;
  bool operator==(const FpControls&) const = default;
};

FpControls ReadControls() {
  FpControls C;
  __asm__ volatile("fnstcw %0" : "=m"(C.X87));
  __asm__ volatile("stmxcsr %0" : "=m"(C.Mxcsr));
  C.Mxcsr &= MxcsrControlBits;
  return C;
}

void WriteControls(const FpControls& C) {
  __asm__ volatile("fldcw %0" : : "m"(C.X87));
  std::uint32_t Now;
  __asm__ volatile("stmxcsr %0" : "=m"(Now));
  Now = (Now & ~MxcsrControlBits) | C.Mxcsr;
  __asm__ volatile("ldmxcsr %0" : : "m"(Now));
}

// x87: RC in bits 10-11, PC in bits 8-9. MXCSR: RC in bits 13-14, FZ 15, DAZ 6.
struct HostSetting {
  const char* Name;
  FpControls Controls;
};
const HostSetting HostSettings[] = {
    {"Default", {0x037F, 0x1F80}},
    {"RoundUp", {0x0B7F, 0x5F80}},
    {"TowardZeroDoublePrecisionX87", {0x0E7F, 0x7F80}},
    {"RoundDownFlushToZero", {0x077F, 0xBFC0}},
    {"SinglePrecisionX87", {0x007F, 0x1F80}},
};

std::unique_ptr<TSurfaceGrid> NewSheet(int NumU, int NumV) {
  auto Grid = NewGrid(gkSheet, NumU, NumV);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) Grid->Points[U][V] = {0.25 * U, 0.25 * V, 0.05 * ((U * V) % 3)};
  return Grid;
}

void PrintTo(const HostSetting& S, std::ostream* Os) { *Os << S.Name; }

class ControlSettings : public testing::TestWithParam<HostSetting> {};

TEST_P(ControlSettings, AreTheSameAfterLoadingAndAfterEveryCall) {
  TempDir Scratch;
  const std::string Path =
      Scratch.Write("settings.ini", SetupFileText("GreltHeight=60\nGreltPers=0.3\nGreltScale=5\n"));
  const FpControls Host = GetParam().Controls;
  const child::Outcome Outcome = child::RunInChild([&] {
    WriteControls(Host);
    if (!(ReadControls() == Host)) return 20;  // the setting itself did not take
    PluginLibrary Plugin;
    if (!Plugin.Loaded()) return 21;
    if (!(ReadControls() == Host)) return 22;
    Plugin.Name();
    if (!(ReadControls() == Host)) return 23;
    const char16_t* Slots[4];
    std::uint32_t Zero;
    double Date;
    Plugin.Rgst(&Slots[0], &Slots[1], &Slots[2], &Slots[3], &Zero, &Date);
    if (!(ReadControls() == Host)) return 24;
    auto Grid = NewSheet(17, 9);
    HostContext Context(Path);
    for (int Call = 0; Call < 2; ++Call) {
      Plugin.Exec(&Context.Context, Grid.get());
      if (!(ReadControls() == Host)) return 25;
    }
    return 0;
  });
  EXPECT_TRUE(Outcome.Succeeded())
      << Outcome.Describe()
      << " (20: could not set, 21: no load, 22: after load, 23: name, 24: registration, 25: execute)";
}

INSTANTIATE_TEST_SUITE_P(Host, ControlSettings, testing::ValuesIn(HostSettings),
                         [](const testing::TestParamInfo<HostSetting>& Info) {
                           return std::string(Info.param.Name);
                         });

// In-contract grids and settings with traps on: nothing may trap.
struct TrapCase {
  const char* Name;
  const char* Settings;
  std::uint8_t Kind;
  int NumU, NumV;
  // Fills the corner; all points start movable.
  void (*Shape)(TSurfaceGrid&);
};

void Coincident(TSurfaceGrid& G) {
  for (int U = 0; U < G.NumU; ++U)
    for (int V = 0; V < G.NumV; ++V) G.Points[U][V] = {1.5, -2.0, 3.25};
}
void Plane(TSurfaceGrid& G) {
  for (int U = 0; U < G.NumU; ++U)
    for (int V = 0; V < G.NumV; ++V) G.Points[U][V] = {0.5 * U, 0.5 * V, 0.0};
}
void Line(TSurfaceGrid& G) {
  for (int U = 0; U < G.NumU; ++U)
    for (int V = 0; V < G.NumV; ++V) G.Points[U][V] = {1.0 * U + V, 0.0, 0.0};
}
void SingleMovable(TSurfaceGrid& G) {
  Plane(G);
  for (int U = 0; U < G.NumU; ++U)
    for (int V = 0; V < G.NumV; ++V) G.Enabled[U][V] = U == G.NumU / 2 && V == G.NumV / 2;
}
void SingleMovableCorner(TSurfaceGrid& G) {
  Plane(G);
  for (int U = 0; U < G.NumU; ++U)
    for (int V = 0; V < G.NumV; ++V) G.Locked[U][V] = U != 0 || V != 0;
}
void NoneMovable(TSurfaceGrid& G) {
  Plane(G);
  for (int U = 0; U < G.NumU; ++U)
    for (int V = 0; V < G.NumV; ++V) G.Locked[U][V] = 1;
}
void Huge(TSurfaceGrid& G) {
  for (int U = 0; U < G.NumU; ++U)
    for (int V = 0; V < G.NumV; ++V) G.Points[U][V] = {1e300 * U, -1e300 * V, 1e299 * (U ^ V)};
}
void Tiny(TSurfaceGrid& G) {
  for (int U = 0; U < G.NumU; ++U)
    for (int V = 0; V < G.NumV; ++V) G.Points[U][V] = {4e-320 * U, 4e-320 * V, 0.0};
}

const char* const Defaults = "";
const char* const LowBounds = "GreltHeight=0\nGreltOffset=-128\nGreltScale=1\nGreltPers=0.1\n";
const char* const HighBounds = "GreltHeight=128\nGreltOffset=128\nGreltScale=20\nGreltPers=0.9\n";
const char* const SpanDown = "GreltHeight=128\nGreltOffset=-128\nGreltScale=1\nGreltPers=0.9\n";

// Values beyond the ranges are clamped; a real beyond double or single range
// reads as an infinity first.
const char* const BeyondRanges =
    "GreltHeight=$7FFFFFFF\nGreltOffset=-2147483648\nGreltScale=2147483647\nGreltPers=1e300\n";
const char* const BeyondDouble = "GreltPers=-1e4000\n";

const TrapCase TrapCases[] = {
    {"SettingsBeyondRanges", BeyondRanges, gkSheet, 9, 9, Plane},
    {"PersistenceBeyondDouble", BeyondDouble, gkSheet, 9, 9, Plane},
    {"CoincidentSphere", Defaults, gkSphere, 9, 9, Coincident},
    {"CoincidentTorus", HighBounds, gkTorus, 9, 9, Coincident},
    {"CoincidentSheet", LowBounds, gkSheet, 2, 2, Coincident},
    {"CoincidentTube", SpanDown, gkTube, 257, 3, Coincident},
    {"LineSheet", Defaults, gkSheet, 6, 5, Line},
    {"LineSphere", HighBounds, gkSphere, 6, 5, Line},
    {"SingleMovableSheet", HighBounds, gkSheet, 7, 7, SingleMovable},
    {"SingleMovableTorus", SpanDown, gkTorus, 7, 7, SingleMovable},
    {"SingleMovableCornerTube", Defaults, gkTube, 3, 2, SingleMovableCorner},
    {"SingleMovableCornerSphere", LowBounds, gkSphere, 2, 2, SingleMovableCorner},
    {"NoneMovable", HighBounds, gkSheet, 5, 5, NoneMovable},
    {"LowBoundsFullGrid", LowBounds, gkTorus, 257, 257, Plane},
    {"HighBoundsFullGrid", HighBounds, gkSphere, 257, 257, Plane},
    {"HugeCoordinates", SpanDown, gkSheet, 9, 9, Huge},
    {"TinyCoordinates", HighBounds, gkTube, 9, 9, Tiny},
    {"KindAboveThree", HighBounds, 7, 9, 9, Plane},
};

void PrintTo(const TrapCase& C, std::ostream* Os) { *Os << C.Name; }

class TrapsEnabled : public testing::TestWithParam<TrapCase> {};

TEST_P(TrapsEnabled, InContractCallRaisesNothing) {
  const TrapCase& Case = GetParam();
  TempDir Scratch;
  const std::string Path = Scratch.Write("settings.ini", SetupFileText(Case.Settings));
  auto Grid = NewGrid(Case.Kind, Case.NumU, Case.NumV);
  Case.Shape(*Grid);
  const child::Outcome Outcome = child::RunInChild([&] {
    PluginLibrary Plugin;
    if (!Plugin.Loaded()) return 30;
    HostContext Context(Path);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    Plugin.Exec(&Context.Context, Grid.get());
    // The traps are still on: the call unmasked nothing and masked nothing.
    if (fegetexcept() != (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) return 31;
    return 0;
  });
  EXPECT_TRUE(Outcome.Succeeded()) << Outcome.Describe() << " (31: trap masks changed)";
}

INSTANTIATE_TEST_SUITE_P(InContract, TrapsEnabled, testing::ValuesIn(TrapCases),
                         [](const testing::TestParamInfo<TrapCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
