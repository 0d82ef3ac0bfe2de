// The kernel table: one row of forms per kernel. The SIMD kernels are written
// once (the .inc files named below) and compiled here per lane set; the x87
// road's normal kernels are the loops over the grid's own arithmetic.
#include "kernels/uRoadKernels.h"

#include <cstring>
#include <tuple>

#include "kernels/uKernelForms.h"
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

template <typename TFn>
struct TKernelRow {
  TFn TRoadKernels::*Member;
  TKernelForms<TFn> Forms;
};

template <typename TFn>
constexpr TKernelRow<TFn> Row(TFn TRoadKernels::*Member, TKernelForms<TFn> Forms) {
  return {Member, Forms};
}

// One row per kernel, in the order of TKernelId. The draws are integer work
// that every lane set offers (lanes_scalar is the x87 road's form); the
// smoothing in integers needs AVX-512's 64-bit conversions, and the other
// roads keep the extended-precision form (a null entry).
constexpr auto Rows = std::make_tuple(
    Row<TRoadKernels::TFaceRow>(&TRoadKernels::FaceRow, GRELT_GUARDED_FORMS(FaceRowX87, FaceRowLanes)),
    Row<TRoadKernels::TVertexRow>(&TRoadKernels::VertexRow, GRELT_GUARDED_FORMS(VertexRowX87, VertexRowLanes)),
#if defined(__x86_64__)
    Row<TRoadKernels::TFillDraws>(&TRoadKernels::FillDraws, {{lanes_scalar::FillDrawsLanes,
                                                               lanes_avx2::FillDrawsLanes,
                                                               lanes_avx512::FillDrawsLanes}}),
    Row<TRoadKernels::TSmoothStrip>(&TRoadKernels::SmoothStrip, {{nullptr, nullptr, lanes_avx512::SmoothStripLanes}})
#else
    Row<TRoadKernels::TFillDraws>(&TRoadKernels::FillDraws, {{lanes_scalar::FillDrawsLanes,
                                                               lanes_scalar::FillDrawsLanes,
                                                               lanes_scalar::FillDrawsLanes}}),
    Row<TRoadKernels::TSmoothStrip>(&TRoadKernels::SmoothStrip, {{nullptr, nullptr, nullptr}})
#endif
);
static_assert(std::tuple_size_v<decltype(Rows)> == KernelCount, "one row per kernel");

constexpr TRoadKernels Assemble(const TKernelRoads& Roads) {
  TRoadKernels Kernels{};
  int Kernel = 0;
  std::apply([&](const auto&... Each) { ((Kernels.*(Each.Member) = Each.Forms[Roads.Of[Kernel++]]), ...); }, Rows);
  return Kernels;
}

// Each road with every kernel on it, by road.
constexpr TRoadKernels OneRoadTables[RoadCount] = {Assemble(EveryKernelOn(TRoad::X87)),
                                                   Assemble(EveryKernelOn(TRoad::Avx2)),
                                                   Assemble(EveryKernelOn(TRoad::Avx512))};

}  // namespace

TRoadKernels KernelsOn(const TKernelRoads& Roads) { return Assemble(Roads); }

const TRoadKernels& RoadKernels(TRoad Road) { return OneRoadTables[static_cast<int>(Road)]; }
