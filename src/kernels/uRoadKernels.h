// Every kernel that has a form per arithmetic road, and the table that puts
// one form of each together. Each SIMD kernel is written once over the lanes
// of roads/uLanes.h; the forms are fixed when the library is built, and a
// call takes the table its caller hands it: no code asks which road it is on.
#pragma once

#include <cstdint>

#include "grid/uDbl3D.h"
#include "kernels/uSmoothStrip.h"
#include "roads/uRoad.h"

struct TRoadKernels {
  // Row[v] = Normal4(Here[v], Next[v], Here[v + 1], Next[v + 1]) for v = 0
  // .. Cv - 1: one row of cell normals, Here and Next being two neighbouring
  // rows of points. Returns how many cells went back to the x87.
  using TFaceRow = int (*)(const TDbl3D* Here, const TDbl3D* Next, int Cv, TDbl3D* Row);
  TFaceRow FaceRow;
  // Out[i] = Dbl3DNormalize(Dbl3DAdd4(Prev[i], Prev[i + 1], Cur[i], Cur[i +
  // 1])) for i = 0 .. Count - 1: the interior point normals between two rows
  // of cell normals, Prev and Cur holding Count + 1 each. Returns how many
  // entries went back to the x87.
  using TVertexRow = int (*)(const TDbl3D* Prev, const TDbl3D* Cur, int Count, TDbl3D* Out);
  TVertexRow VertexRow;
  // Out[i] = the top 53 bits of the 64-bit Mersenne Twister's (i + 1)-th
  // output after seeding with Seed, times 2^-53: std::mt19937_64's words, a
  // real in [0, 1). Count may be any number from 0 up. Allocates nothing.
  using TFillDraws = void (*)(std::uint64_t Seed, double* Out, int Count);
  TFillDraws FillDraws;
  // The lattice smoothing of one strip in integers (kernels/uSmoothLanes.inc),
  // or null where the road keeps the extended-precision form. False, and
  // nothing written, when the strip reads an entry that is not k 2^-53.
  using TSmoothStrip = bool (*)(const double* Table, const TStripNeeded& Needed, double* Smoothed,
                                std::uint32_t R0, std::uint32_t C0);
  TSmoothStrip SmoothStrip;
};

// The kernels of TRoadKernels, in the order of its members.
enum TKernelId : int { kFaceRow, kVertexRow, kFillDraws, kSmoothStrip, KernelCount };
inline constexpr const char* KernelNames[KernelCount] = {"FaceRow", "VertexRow", "FillDraws", "SmoothStrip"};

// A road for each kernel.
struct TKernelRoads {
  TRoad Of[KernelCount];

  bool operator==(const TKernelRoads&) const = default;
};

constexpr TKernelRoads EveryKernelOn(TRoad Road) { return {{Road, Road, Road, Road}}; }

// Each kernel's form on the road Roads names for it; every road named must
// be available.
TRoadKernels KernelsOn(const TKernelRoads& Roads);
// Road's own kernels (Road must be available): KernelsOn(EveryKernelOn(Road)).
const TRoadKernels& RoadKernels(TRoad Road);
