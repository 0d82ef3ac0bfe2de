// Execute: normals, a fresh noise table, the range pass and the displacement
// pass, in that order. The grid changes only in the displacement pass, which
// allocates nothing, so a failed allocation leaves it exactly as it was.
//
// Both passes take each point's noise from the call's noise lattice, built
// once from the fresh table; it gives every point the bits PerlinNoise_2D
// gives it, at a fraction of the cost.
#include "displace/uExecute.h"

#include <cstdint>
#include <optional>

#include "displace/uDisplacement.h"
#include "geometry/uNormals.h"
#include "noise/uNoiseLattice.h"
#include "noise/uPerlinNoise.h"
#include "settings/uSettings.h"

namespace {

// Releases every buffer of the call on every way out, so each call starts
// from empty buffers even after one that ended by an error.
struct CallBuffers {
  CallBuffers() = default;
  CallBuffers(const CallBuffers&) = delete;
  CallBuffers& operator=(const CallBuffers&) = delete;
  ~CallBuffers() {
    PerlinNoiseTableDispose();
    ReleaseNormals(VertexNormals);
    ReleaseNormals(FaceNormals);
  }
};

bool Movable(const TSurfaceGrid& Grid, int U, int V) {
  return Grid.Enabled[U][V] != 0 && Grid.Locked[U][V] == 0;
}

// Where a point takes its noise. In a joined direction the last row lies on
// the first, and the points of a pole coincide; they take the noise of their
// twin so that a closed surface stays closed.
struct NoiseIndex {
  int U, V;
};

NoiseIndex SeamTwin(const TSurfaceGrid& Grid, int U, int V) {
  const bool JoinedU = Grid.Kind == gkSphere || Grid.Kind == gkTorus || Grid.Kind == gkTube;
  if (Grid.Kind == gkSphere && (V == 0 || V == Grid.NumV - 1)) return {0, V};
  if (JoinedU && U == Grid.NumU - 1) U = 0;
  if (Grid.Kind == gkTorus && V == Grid.NumV - 1) V = 0;
  return {U, V};
}

double PointNoise(const TNoiseLattice& Lattice, const TSurfaceGrid& Grid, int U, int V) {
  const NoiseIndex Twin = SeamTwin(Grid, U, V);
  return LatticeNoise(Lattice, Twin.U, Twin.V);
}

NoiseRange RangePass(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice) {
  NoiseRange Range;
  for (int V = 0; V < Grid.NumV; ++V)
    for (int U = 0; U < Grid.NumU; ++U)
      if (Movable(Grid, U, V)) IncludeInRange(Range, PointNoise(Lattice, Grid, U, V));
  return Range;
}

void DisplacementPass(TSurfaceGrid& Grid, const TNoiseLattice& Lattice, NoiseRange Range) {
  for (int V = 0; V < Grid.NumV; ++V)
    for (int U = 0; U < Grid.NumU; ++U) {
      if (!Movable(Grid, U, V)) continue;
      const double D = Displacement(PointNoise(Lattice, Grid, U, V), Range, Height, Offset);
      MovePoint(Grid.Points[U][V], VertexNormals[U][V], D);
    }
}

}  // namespace

void Execute(TSurfaceGrid& Grid) {
  // A record without a cell, or larger than its arrays, is left as it is.
  if (!GridCountsValid(Grid)) return;

  CallBuffers Buffers;
  BuildNormals(Grid);

  NoiseFrequency = static_cast<double>(1.0L / Scale);
  NoisePersistence = static_cast<double>(Persistence);
  NoiseSeed = Seed ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*Seed)) : std::nullopt;
  PerlinNoiseTableInit();
  TNoiseLattice Lattice;
  NoiseLatticeInit(Lattice);
  PerlinNoiseTableSet();
  NoiseLatticeSet(Lattice);

  const NoiseRange Range = RangePass(Grid, Lattice);
  DisplacementPass(Grid, Lattice, Range);
}
