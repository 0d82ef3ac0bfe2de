// The C library's interface on arbitrary grids, layouts and settings: kind,
// counts, strides (packed, planar, padded, reversed rows), flags, in place
// or not, threads from 0 to 8, and settings anywhere, in range or not. The
// arrays are allocated to their exact bytes, so a stray access outside them
// faults under the sanitizer, and the gaps of a padded layout and every
// output are filled with a pattern that a stray write changes. A call must
// either be refused with the status its arguments call for and nothing
// written, or give the bits of the plug-in's call (Execute on a record that
// holds the same grid, on the x87 road).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "displace/uExecute.h"
#include "grelt_relief.h"
#include "settings/uSettings.h"
#include "support/fuzz_input.h"

namespace {

using fuzz::Fail;
using fuzz::InputReader;

constexpr std::uint8_t Pattern = 0x5C;

// NumU x NumV points of three doubles in one of four layouts, in a buffer of
// exactly the bytes the layout spans.
struct Points {
  std::unique_ptr<std::uint8_t[]> Bytes;
  std::size_t Size = 0;
  std::ptrdiff_t StrideU = 0, StrideV = 0, StrideC = 0;
  double* Base = nullptr;  // point [0][0]

  Points(int NumU, int NumV, int Layout) {
    const std::ptrdiff_t D = sizeof(double);
    switch (Layout) {
      case 0: StrideC = D, StrideV = 3 * D, StrideU = NumV * 3 * D; break;  // packed
      case 1: StrideU = D, StrideV = NumU * D, StrideC = NumU * NumV * D; break;  // planar
      case 2: StrideC = 2 * D, StrideV = 7 * D, StrideU = NumV * 7 * D + 5 * D; break;  // padded
      default: StrideC = D, StrideV = 3 * D, StrideU = -NumV * 3 * D; break;  // rows in reverse order
    }
    // The bytes below point [0][0] and from it on.
    std::ptrdiff_t Below = 0, Above = D;
    for (const std::ptrdiff_t Reach : {(NumU - 1) * StrideU, (NumV - 1) * StrideV, 2 * StrideC})
      (Reach < 0 ? Below : Above) += Reach < 0 ? -Reach : Reach;
    const std::ptrdiff_t First = Below;
    Size = static_cast<std::size_t>(Below + Above);
    Bytes.reset(new std::uint8_t[Size]);
    std::memset(Bytes.get(), Pattern, Size);
    Base = reinterpret_cast<double*>(Bytes.get() + First);
  }
  double* At(int U, int V, int C) const {
    return reinterpret_cast<double*>(reinterpret_cast<char*>(Base) + U * StrideU + V * StrideV + C * StrideC);
  }
};

double TakeCoordinate(InputReader& In, double Lattice) { return fuzz::TakeCoordinate(In, Lattice, 0xFC); }

TSurfaceGrid* Record = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Record = new TSurfaceGrid;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  InputReader In{Data, Size};
  const std::uint8_t Mode = In.Take<std::uint8_t>();
  const int Kind = Mode & 3, Layout = (Mode >> 2) & 3;
  const bool InPlace = (Mode >> 4) & 1, WithFlags = (Mode >> 5) & 1, WithOutputs = (Mode >> 6) & 1;
  const int NumU = 2 + In.Take<std::uint8_t>() % 32, NumV = 2 + In.Take<std::uint8_t>() % 32;
  const int Threads = In.Take<std::uint8_t>() % 9;

  grelt_settings S;
  grelt_settings_defaults(&S);
  S.height = In.Take<std::int16_t>() % 140;
  S.offset = In.Take<std::int16_t>() % 140;
  S.scale = In.Take<std::int8_t>() % 22;
  S.persistence = In.Take<std::uint8_t>() / 250.0;
  S.seamless = In.Take<std::uint8_t>() % 3 == 2 ? 1 : 0;
  S.seeded = 1;
  S.seed = In.Take<std::uint32_t>();
  const int SettingsStatus = grelt_settings_check(&S);

  std::memset(static_cast<void*>(Record), 0, SurfaceGridKnownSize);
  Record->Kind = static_cast<std::uint8_t>(Kind);
  Record->NumU = NumU;
  Record->NumV = NumV;
  Points Input(NumU, NumV, Layout);
  std::vector<std::uint8_t> Enabled(static_cast<std::size_t>(NumU) * NumV), Locked(Enabled.size());
  bool Finite = true;
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const std::uint8_t Flags = WithFlags ? In.Take<std::uint8_t>() : 1;
      Enabled[U * NumV + V] = Record->Enabled[U][V] = Flags & 1;
      Locked[U * NumV + V] = Record->Locked[U][V] = (Flags & 6) == 6;
      TDbl3D& P = Record->Points[U][V];
      P = {TakeCoordinate(In, U), TakeCoordinate(In, V), TakeCoordinate(In, 0.0)};
      *Input.At(U, V, 0) = P.x, *Input.At(U, V, 1) = P.y, *Input.At(U, V, 2) = P.z;
      Finite = Finite && std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
    }
  const std::vector<std::uint8_t> InputBefore(Input.Bytes.get(), Input.Bytes.get() + Input.Size);

  grelt_grid Grid{Kind, NumU, NumV, 0, Input.Base, Input.StrideU, Input.StrideV, Input.StrideC,
                  WithFlags ? Enabled.data() : nullptr, NumV, 1, WithFlags ? Locked.data() : nullptr, NumV, 1};
  Points Moved(NumU, NumV, Layout), Normals(NumU, NumV, Layout);
  std::unique_ptr<double[]> Displacement(new double[static_cast<std::size_t>(NumU) * NumV]);
  std::memset(Displacement.get(), Pattern, sizeof(double) * NumU * NumV);
  const Points& Target = InPlace ? Input : Moved;
  grelt_output Out{Target.Base, Target.StrideU, Target.StrideV, Target.StrideC, nullptr, 0, 0, 0, nullptr, 0, 0};
  if (WithOutputs) {
    Out.normals = Normals.Base, Out.normals_stride_u = Normals.StrideU, Out.normals_stride_v = Normals.StrideV,
    Out.normals_stride_xyz = Normals.StrideC;
    Out.displacement = Displacement.get(), Out.displacement_stride_u = NumV * 8, Out.displacement_stride_v = 8;
  }
  const int Status = grelt_relief(&Grid, &S, Threads, &Out);

  const int Expected = SettingsStatus != GRELT_OK ? SettingsStatus : Finite ? GRELT_OK : GRELT_ERROR_POINT_NOT_FINITE;
  if (Status != Expected) Fail("the call's status is not the one its arguments call for");
  const auto Untouched = [](const Points& P) {
    for (std::size_t I = 0; I < P.Size; ++I)
      if (P.Bytes[I] != Pattern) return false;
    return true;
  };
  if (Status != GRELT_OK) {
    if (!Untouched(Moved) || !Untouched(Normals) ||
        std::memcmp(Input.Bytes.get(), InputBefore.data(), Input.Size) != 0)
      Fail("a refused call wrote");
    return 0;
  }
  // Every byte of a padded layout outside its points is as it was.
  const Points& Written = InPlace ? Input : Moved;
  std::vector<bool> Point(Written.Size, false);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V)
      for (int C = 0; C < 3; ++C) {
        const std::size_t At = reinterpret_cast<std::uint8_t*>(Written.At(U, V, C)) - Written.Bytes.get();
        for (std::size_t B = 0; B < 8; ++B) Point[At + B] = true;
      }
  for (std::size_t I = 0; I < Written.Size; ++I)
    if (!Point[I] && Written.Bytes[I] != (InPlace ? InputBefore[I] : Pattern)) Fail("the call wrote between points");

  RegLoad("", ".");
  Height = S.height, Offset = S.offset, Scale = S.scale;
  Persistence = static_cast<float>(S.persistence);
  Seed = static_cast<std::int32_t>(S.seed);
  Seamless = S.seamless;
  static TCallMachine X87 = MachineOnRoad(TRoad::X87);
  Execute(*Record, X87);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TDbl3D Got{*Written.At(U, V, 0), *Written.At(U, V, 1), *Written.At(U, V, 2)};
      if (std::memcmp(&Got, &Record->Points[U][V], sizeof Got) != 0) Fail("the library's bits differ from the plug-in's");
    }
  return 0;
}
