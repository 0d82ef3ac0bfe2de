// The range and displacement passes. A point's noise comes from the call's
// lattice at the indices of its seam twin.
#include "displace/uPasses.h"

#include "geometry/uNormals.h"
#include "plugin/uGridTwins.h"

namespace {

bool Movable(const TSurfaceGrid& Grid, int U, int V) {
  return Grid.Enabled[U][V] != 0 && Grid.Locked[U][V] == 0;
}

// The blend along U of one lattice row, for the grid column being walked, at
// each octave: Row0 and Row1 of LatticeNoise depend only on the column and
// the lattice row, and neighbouring points of a column share them. An entry
// is valid while its tag is the column's noise index plus one.
struct ColumnRows {
  double Value[noise_steps::Octaves][256];
  int Tag[noise_steps::Octaves][256];
};

double RowBlend(const TNoiseLattice& Lattice, ColumnRows& Rows, int Octave, std::uint32_t Row, int Column) {
  if (Rows.Tag[Octave][Row] != Column + 1) {
    const TLatticeStep& X = Lattice.Steps[LatticeIndexCount * Octave + Column];
    const double* Smoothed = Lattice.Smoothed.data() + 256 * Row;
    Rows.Value[Octave][Row] = LatticeBlend(Smoothed[X.Lo], Smoothed[X.Hi], X);
    Rows.Tag[Octave][Row] = Column + 1;
  }
  return Rows.Value[Octave][Row];
}

// LatticeNoise(Lattice, Column, V), with the blends along U taken from Rows.
double ColumnNoise(const TNoiseLattice& Lattice, ColumnRows& Rows, int Column, int V) {
  double Total = 0;
  for (int i = 0; i < noise_steps::Octaves; ++i) {
    const TLatticeStep& Y = Lattice.Steps[LatticeIndexCount * i + V];
    const double Row0 = RowBlend(Lattice, Rows, i, Y.Lo, Column);
    const double Row1 = RowBlend(Lattice, Rows, i, Y.Hi, Column);
    const double N = LatticeBlend(Row0, Row1, Y);
    Total = static_cast<double>(static_cast<long double>(N) * Lattice.Amplitude[i] + Total);
  }
  return Total;
}

// Walks the grid column by column and hands each movable point and its noise
// to Visit.
template <typename Visitor>
void ForEachMovable(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice, Visitor Visit) {
  ColumnRows Rows;
  for (auto& Tags : Rows.Tag)
    for (int& Tag : Tags) Tag = 0;
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V) {
      if (!Movable(Grid, U, V)) continue;
      // Seam and pole copies take their original's noise, so that a closed
      // surface stays closed.
      const TGridIndex Twin = SeamOriginal(Grid, U, V);
      // A tag names its column, so a pole point's column 0 mixes in safely.
      Visit(U, V, ColumnNoise(Lattice, Rows, Twin.U, Twin.V));
    }
}

}  // namespace

// Both passes visit the points u outer, v inner, along the rows of the
// host's arrays. The order cannot show in the result: the range is the
// minimum and maximum of the same set of values whatever the order (no noise
// value is NaN or a negative zero), and each point's move depends only on its
// own noise, normal and coordinates.
NoiseRange RangePass(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice) {
  NoiseRange Range;
  ForEachMovable(Grid, Lattice, [&Range](int, int, double N) { IncludeInRange(Range, N); });
  return Range;
}

void DisplacementPass(TSurfaceGrid& Grid, const TNoiseLattice& Lattice, NoiseRange Range,
                      std::int32_t Height, std::int32_t Offset) {
  ForEachMovable(Grid, Lattice, [&](int U, int V, double N) {
    MovePoint(Grid.Points[U][V], VertexNormals[U][V], Displacement(N, Range, Height, Offset));
  });
}
