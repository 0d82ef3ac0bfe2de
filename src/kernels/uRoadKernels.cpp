// The per-road kernel tables. The SIMD kernels are written once (the .inc
// files named below) and compiled here per lane set; the x87 road's normal
// kernels are the loops over the grid's own arithmetic.
#include "kernels/uRoadKernels.h"

#include <cstring>

#include "kernels/uMt64.h"
#include "roads/uLanes.h"
#include "roads/uQuietTinyLanes.h"

#define GRELT_LANES_KERNELS "kernels/uKernelsPerSet.inc"
#include "roads/uLanesPerSet.inc"

namespace {

int FaceRowX87(const TDbl3D* Here, const TDbl3D* Next, int Cv, TDbl3D* Row) {
  for (int v = 0; v < Cv; ++v) Row[v] = Normal4(Here[v], Next[v], Here[v + 1], Next[v + 1]);
  return Cv;
}

int VertexRowX87(const TDbl3D* Prev, const TDbl3D* Cur, int Count, TDbl3D* Out) {
  for (int i = 0; i < Count; ++i) Out[i] = Dbl3DNormalize(Dbl3DAdd4(Prev[i], Prev[i + 1], Cur[i], Cur[i + 1]));
  return Count;
}

enum : int { X87, Avx2, Avx512, Roads };
static_assert(X87 == static_cast<int>(TRoad::X87) && Avx2 == static_cast<int>(TRoad::Avx2) &&
              Avx512 == static_cast<int>(TRoad::Avx512));

// Each road's own kernels, by road.
constexpr TRoadKernels Own[Roads] = {
    {FaceRowX87, VertexRowX87, lanes_scalar::FillDrawsLanes, nullptr},
#if defined(__x86_64__)
    {QuietLanes<lanes_avx2::FaceRowLanes>::Run, QuietLanes<lanes_avx2::VertexRowLanes>::Run,
     lanes_avx2::FillDrawsLanes, nullptr},
    {QuietLanes<lanes_avx512::FaceRowLanes>::Run, QuietLanes<lanes_avx512::VertexRowLanes>::Run,
     lanes_avx512::FillDrawsLanes, lanes_avx512::SmoothStripLanes},
#else
    {FaceRowX87, VertexRowX87, lanes_scalar::FillDrawsLanes, nullptr},
    {FaceRowX87, VertexRowX87, lanes_scalar::FillDrawsLanes, nullptr},
#endif
};

// What the calls take on each road: the road's own kernels, but for the
// AVX2 road's point-normal rows, which take the x87's. AVX2 has no mask
// registers: each guard check of the vertex sums becomes compare, and and
// blend work beside the arithmetic, and the four-lane sums measured about
// twice as slow as the x87's; its cell kernel wins. AVX-512 wins on cells
// and ties the x87 on vertex sums (docs/performance.md has the table).
constexpr TRoadKernels Taken[Roads] = {
    Own[X87],
    {Own[Avx2].FaceRow, Own[X87].VertexRow, Own[Avx2].FillDraws, Own[Avx2].SmoothStrip},
    Own[Avx512],
};

}  // namespace

const TRoadKernels& RoadKernels(TRoad Road) { return Own[static_cast<int>(Road)]; }

const TRoadKernels& Kernels() { return Taken[static_cast<int>(ActiveRoad())]; }
