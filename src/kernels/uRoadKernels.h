// Every kernel that has a form per arithmetic road, and one table of them
// per road. Each SIMD kernel is written once over the lanes of
// roads/uLanes.h; the tables are filled when the library is built, so
// choosing a road picks a table and a call reads its kernels from it: no
// code asks which road it is on.
#pragma once

#include <cstdint>

#include "grid/uDbl3D.h"
#include "kernels/uSmoothStrip.h"
#include "roads/uRoad.h"

struct TRoadKernels {
  // Row[v] = Normal4(Here[v], Next[v], Here[v + 1], Next[v + 1]) for v = 0
  // .. Cv - 1: one row of cell normals, Here and Next being two neighbouring
  // rows of points. Returns how many cells went back to the x87.
  int (*FaceRow)(const TDbl3D* Here, const TDbl3D* Next, int Cv, TDbl3D* Row);
  // Out[i] = Dbl3DNormalize(Dbl3DAdd4(Prev[i], Prev[i + 1], Cur[i], Cur[i +
  // 1])) for i = 0 .. Count - 1: the interior point normals between two rows
  // of cell normals, Prev and Cur holding Count + 1 each. Returns how many
  // entries went back to the x87.
  int (*VertexRow)(const TDbl3D* Prev, const TDbl3D* Cur, int Count, TDbl3D* Out);
  // Out[i] = the top 53 bits of the 64-bit Mersenne Twister's (i + 1)-th
  // output after seeding with Seed, times 2^-53: std::mt19937_64's words, a
  // real in [0, 1). Count may be any number from 0 up. Allocates nothing.
  void (*FillDraws)(std::uint64_t Seed, double* Out, int Count);
  // The lattice smoothing of one strip in integers (kernels/uSmoothLanes.inc),
  // or null where the road keeps the extended-precision form. False, and
  // nothing written, when the strip reads an entry that is not k 2^-53.
  bool (*SmoothStrip)(const double* Table, const TStripNeeded& Needed, double* Smoothed, std::uint32_t R0,
                      std::uint32_t C0);
};

// Road Road's own kernels, each on that road (Road must be available): for
// tests, benchmarks and the verifier.
const TRoadKernels& RoadKernels(TRoad Road);
// The kernels the calls take on the active road: each from the road that
// measured fastest for it there.
const TRoadKernels& Kernels();
