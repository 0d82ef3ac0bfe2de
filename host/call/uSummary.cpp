#include "call/uSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "inputs/uSeams.h"
#include "formats/uVector.h"

std::vector<double> SignedDisplacements(const TSurfaceGrid& Before, const TSurfaceGrid& After,
                                        const TMesh& BeforeMesh) {
  std::vector<double> Moved(static_cast<std::size_t>(Before.NumU) * Before.NumV, 0.0);
  for (int U = 0; U < Before.NumU; ++U)
    for (int V = 0; V < Before.NumV; ++V) {
      const std::size_t Index = static_cast<std::size_t>(U) * Before.NumV + V;
      const TDbl3D Move = VecDifference(After.Points[U][V], Before.Points[U][V]);
      const TDbl3D& N = BeforeMesh.Normals[BeforeMesh.VertexOfPoint[Index]];
      const double Length = VecLength(Move);
      Moved[Index] = VecDot(Move, N) < 0 ? -Length : Length;
    }
  return Moved;
}

void CountMoves(const TSurfaceGrid& Before, const TSurfaceGrid& After,
                const std::vector<double>& Displacements, TSummary& Summary) {
  Summary.Points = Before.NumU * Before.NumV;
  Summary.Movable = Summary.Moved = 0;
  Summary.Least = std::numeric_limits<double>::infinity();
  Summary.Most = -Summary.Least;
  for (int U = 0; U < Before.NumU; ++U)
    for (int V = 0; V < Before.NumV; ++V) {
      if (!IsMovable(Before, U, V)) continue;
      ++Summary.Movable;
      if (!SamePoint(Before.Points[U][V], After.Points[U][V])) ++Summary.Moved;
      const double D = Displacements[static_cast<std::size_t>(U) * Before.NumV + V];
      Summary.Least = std::min(Summary.Least, D);
      Summary.Most = std::max(Summary.Most, D);
    }
}

void PrintSummary(std::FILE* Out, const TSummary& Summary) {
  std::fprintf(Out, "%s: %d points, %d movable\n", Summary.Title.c_str(), Summary.Points, Summary.Movable);
  std::fprintf(Out, "  settings: %s\n", Summary.Settings.c_str());
  std::fprintf(Out, "  moved %d of %d movable points\n", Summary.Moved, Summary.Movable);
  if (Summary.Movable > 0)
    std::fprintf(Out, "  displacement along the normals: %.6g to %.6g (%.4g to %.4g in 1/128)\n",
                 Summary.Least, Summary.Most, Summary.Least * 128, Summary.Most * 128);
  if (Summary.MapRange)
    std::fprintf(Out, "  displacement map: black %.17g, white %.17g (%.4g to %.4g in 1/128)\n",
                 Summary.MapRange->first, Summary.MapRange->second, Summary.MapRange->first * 128,
                 Summary.MapRange->second * 128);
  std::vector<double> Times = Summary.CallSeconds;
  if (Times.empty()) return;
  std::sort(Times.begin(), Times.end());
  const std::size_t Half = Times.size() / 2;
  const double Median = Times.size() % 2 ? Times[Half] : (Times[Half - 1] + Times[Half]) / 2;
  if (Times.size() == 1)
    std::fprintf(Out, "  call time: %.3f ms\n", Median * 1e3);
  else
    std::fprintf(Out, "  call time: median %.3f ms, spread %.3f to %.3f ms over %zu calls\n",
                 Median * 1e3, Times.front() * 1e3, Times.back() * 1e3, Times.size());
}
