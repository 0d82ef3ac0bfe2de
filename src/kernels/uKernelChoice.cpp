#include "kernels/uKernelChoice.h"

#include <chrono>
#include <cstdint>

namespace {

constexpr int Cells = 64, RowPoints = Cells + 1, Draws = 640;
constexpr int TimedRounds = 5;

// The sample: three rows of points on a gently curved patch (the guards
// vouch for about as many lanes as on a host's surface), the two rows of cell
// normals between them, and room for each kernel's output.
struct TSample {
  TDbl3D Points[3][RowPoints];
  TDbl3D CellRows[2][Cells];
  TDbl3D FaceOut[Cells];
  TDbl3D VertexOut[Cells - 1];
  double DrawOut[Draws];
};
static_assert(sizeof(TSample) <= KernelTrialBytes);

void LayOut(TSample& S) {
  for (int Row = 0; Row < 3; ++Row)
    for (int V = 0; V < RowPoints; ++V) {
      const double X = 0.05 * Row + 0.0003 * V * V, Y = 0.045 * V + 0.0002 * Row * V;
      S.Points[Row][V] = TDbl3D{X, Y, 0.7 * X * X - 0.35 * Y * Y + 0.1 * X * Y};
    }
  const TRoadKernels& X87 = RoadKernels(TRoad::X87);
  for (int Row = 0; Row < 2; ++Row) X87.FaceRow(S.Points[Row], S.Points[Row + 1], Cells, S.CellRows[Row]);
}

// The road whose run of Run was fastest in rounds where every available road
// takes its turn; the x87 unless another was faster.
template <typename TRun>
TRoad Fastest(const bool (&Available)[RoadCount], TRun Run) {
  using Clock = std::chrono::steady_clock;
  Clock::duration Best[RoadCount];
  for (Clock::duration& B : Best) B = Clock::duration::max();
  for (int Round = 0; Round <= TimedRounds; ++Round)
    for (TRoad Road : AllRoads) {
      if (!Available[static_cast<int>(Road)]) continue;
      const Clock::time_point Start = Clock::now();
      Run(RoadKernels(Road));
      const Clock::duration Took = Clock::now() - Start;
      if (Round > 0 && Took < Best[static_cast<int>(Road)]) Best[static_cast<int>(Road)] = Took;
    }
  TRoad Choice = TRoad::X87;
  for (TRoad Road : AllRoads)
    if (Available[static_cast<int>(Road)] && Best[static_cast<int>(Road)] < Best[static_cast<int>(Choice)]) Choice = Road;
  return Choice;
}

}  // namespace

TKernelRoads MeasureKernelRoads(void* Scratch) {
  TKernelRoads Roads = EveryKernelOn(TRoad::X87);
  bool Available[RoadCount];
  bool AnySimd = false;
  for (TRoad Road : AllRoads) {
    Available[static_cast<int>(Road)] = RoadAvailable(Road);
    AnySimd |= Road != TRoad::X87 && Available[static_cast<int>(Road)];
  }
  if (!AnySimd) return Roads;

  TSample& S = *static_cast<TSample*>(Scratch);
  LayOut(S);
  Roads.Of[kFaceRow] = Fastest(Available, [&S](const TRoadKernels& K) {
    K.FaceRow(S.Points[1], S.Points[2], Cells, S.FaceOut);
  });
  Roads.Of[kVertexRow] = Fastest(Available, [&S](const TRoadKernels& K) {
    K.VertexRow(S.CellRows[0], S.CellRows[1], Cells - 1, S.VertexOut);
  });
  Roads.Of[kFillDraws] = Fastest(Available, [&S](const TRoadKernels& K) {
    K.FillDraws(std::uint64_t{0x5EED}, S.DrawOut, Draws);
  });
  if (Available[static_cast<int>(TRoad::Avx512)]) Roads.Of[kSmoothStrip] = TRoad::Avx512;
  return Roads;
}
