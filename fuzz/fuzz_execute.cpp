// Execute on arbitrary records: kind, counts (in or far out of contract),
// flags and coordinates (NaN and infinities included) on grids up to 33 x 33,
// with the settings anywhere in their ranges. The record sits in a guarded
// mapping: every page without a byte the plug-in may touch is closed, so a
// stray access faults; a stray write elsewhere shows in the comparison; and
// a grid whose corner is finite must come out finite.
//
// The mode byte picks the road (bits 0-1: x87, AVX2, AVX-512, the best this
// CPU has; a road the CPU lacks falls back to the x87) and the seamless mode
// (bit 2). The result must have the bits of the reference form: the literal
// execute for the default mode, the x87 road for the seamless mode (whose
// literal form is too slow to run on every input). Bit 7 makes the counts
// raw 32-bit values, in or far out of contract.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "displace/uExecute.h"
#include "roads/uRoad.h"
#include "reference/uLiteralExecute.h"
#include "settings/uSettings.h"
#include "support/fuzz_input.h"
#include "support/guarded_record.h"

namespace {

using fuzz::Fail;
using fuzz::InputReader;

double TakeCoordinate(InputReader& In, double Lattice) { return fuzz::TakeCoordinate(In, Lattice, 0xF0); }

guarded::GuardedRecord* Record = nullptr;

// The grid as the fuzzer built it, and what the reference form makes of it.
TSurfaceGrid* Reference = nullptr;

// The machine of the input's mode: one road for every kernel (x87, AVX2,
// AVX-512, where the CPU has it), or 3: the mix this process measured at its
// first call, as the plug-in's entry point keeps it.
TCallMachine& MachineOf(std::uint8_t Mode) {
  static TCallMachine Measured;
  static TCallMachine OnRoad[RoadCount] = {MachineOnRoad(TRoad::X87), MachineOnRoad(RoadAvailable(TRoad::Avx2) ? TRoad::Avx2 : TRoad::X87),
                                           MachineOnRoad(RoadAvailable(TRoad::Avx512) ? TRoad::Avx512 : TRoad::X87)};
  const int Pick = Mode & 3;
  return Pick == 3 ? Measured : OnRoad[Pick];
}

// Whether the points of the first NumU x NumV entries have the same bits.
bool SamePoints(const TSurfaceGrid& A, const TSurfaceGrid& B) {
  for (int U = 0; U < A.NumU; ++U)
    if (std::memcmp(A.Points[U], B.Points[U], sizeof(TDbl3D) * static_cast<std::size_t>(A.NumV)) != 0) return false;
  return true;
}

// The call on the given machine; false if it let an exception out.
bool ExecuteOn(TCallMachine& Machine, TSurfaceGrid& Grid) {
  try {
    Execute(Grid, Machine);
  } catch (...) {
    // The entry point contains every error; here it only must not hide a write.
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Record = new guarded::GuardedRecord;
  if (!Record->Mapped()) Fail("cannot map the guarded record");
  Reference = new TSurfaceGrid;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  InputReader In{Data, Size};
  const std::uint8_t Kind = In.Take<std::uint8_t>();
  const std::uint8_t Mode = In.Take<std::uint8_t>();
  std::int32_t NumU = 2 + In.Take<std::uint8_t>() % 32;
  std::int32_t NumV = 2 + In.Take<std::uint8_t>() % 32;
  if (Mode & 0x80) {
    NumU = In.Take<std::int32_t>();
    NumV = In.Take<std::int32_t>();
  }
  RegLoad("", ".");
  Height = In.Take<std::uint8_t>() % 129;
  Offset = In.Take<std::uint16_t>() % 257 - 128;
  Scale = 1 + In.Take<std::uint8_t>() % 20;
  Persistence = 0.1f + 0.8f * (In.Take<std::uint8_t>() / 255.0f);
  if (Persistence > 0.9f) Persistence = 0.9f;
  Seed = In.Take<std::int32_t>();
  Seamless = (Mode >> 2) & 1;
  TCallMachine& Machine = MachineOf(Mode);

  Record->Fill(Kind, NumU, NumV);
  bool CornerFinite = true;
  // Counts of 1 have no cell but go through the move formula like the rest.
  const bool Valid = guarded::CornerInArrays(NumU, NumV);
  if (Valid) {
    for (int U = 0; U < NumU; ++U)
      for (int V = 0; V < NumV; ++V) {
        const std::uint8_t Flags = In.Take<std::uint8_t>();
        Record->Grid->Enabled[U][V] = (Flags & 1) ? Flags : 0;
        Record->Grid->Locked[U][V] = (Flags & 6) == 6 ? Flags : 0;
        TDbl3D& P = Record->Grid->Points[U][V];
        P = {TakeCoordinate(In, U), TakeCoordinate(In, V), TakeCoordinate(In, 0.0)};
        CornerFinite = CornerFinite && std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
      }
  }
  if (Valid) std::memcpy(static_cast<void*>(Reference), Record->Grid, SurfaceGridKnownSize);
  Record->Arm();
  const bool Completed = ExecuteOn(Machine, *Record->Grid);
  if (!Record->StrayWrite().empty()) Fail(Record->StrayWrite().c_str());
  if (Valid && CornerFinite && !Record->MovablePointsFinite())
    Fail("a finite grid came out with a non-finite movable point");
  if (Valid && Completed) {
    if (Seamless != 0) {
      static TCallMachine X87 = MachineOnRoad(TRoad::X87);
      if (!ExecuteOn(X87, *Reference)) Fail("the x87 road let an exception out");
    } else {
      const LiteralSettings S{.Height = Height,
                              .Offset = Offset,
                              .Scale = Scale,
                              .Persistence = Persistence,
                              .Seed = static_cast<std::uint32_t>(Seed.value_or(0))};
      LiteralExecute(*Reference, S);
      NoiseSeed.reset();
    }
    if (!SamePoints(*Record->Grid, *Reference)) Fail("the call's bits differ from the reference form's");
  }
  return 0;
}
