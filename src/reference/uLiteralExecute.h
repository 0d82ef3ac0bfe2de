// The execute operation written out step by step from the literal normal and
// noise functions: two six-octave noise evaluations per movable point, the
// relative height and the move in extended precision, each rounded to nearest
// double where it is stored. Production code may take any faster road; it must
// land on these bits.
#pragma once

#include <cstdint>
#include <optional>

#include "grid/uGridTwins.h"
#include "grid/uHostRecords.h"
#include "reference/uLiteralNoise.h"
#include "reference/uLiteralNormals.h"
#include "reference/uNoiseTable.h"
#include "settings/uSettingRules.h"

struct LiteralSettings {
  std::int32_t Height = HeightRule.Default, Offset = OffsetRule.Default, Scale = ScaleRule.Default;
  float Persistence = PersistenceRule.Default;
  std::uint32_t Seed = 0;
};

// A point's noise: seam and pole copies take their original's.
inline double LiteralPointNoise(const TSurfaceGrid& Grid, int U, int V) {
  const TGridIndex From = SeamOriginal(Grid, U, V);
  return PerlinNoise_2D(double(From.U), double(From.V));
}

// For grids with counts from 1 to 257 (a count of 1 has no cell: its normals
// are zero vectors). PointNoise(Grid, U, V) gives a movable point's noise once
// the table is filled.
template <typename TPointNoise>
void LiteralExecuteWith(TSurfaceGrid& Grid, const LiteralSettings& S, TPointNoise PointNoise) {
  LiteralBuildNormalsCellsOnce(Grid);
  NoiseFrequency = static_cast<double>(1.0L / S.Scale);
  NoisePersistence = static_cast<double>(S.Persistence);
  NoiseSeed = S.Seed;
  PerlinNoiseTableInit();
  PerlinNoiseTableSet();

  double Min = 1.0, Max = 0.0;
  for (int V = 0; V < Grid.NumV; ++V)
    for (int U = 0; U < Grid.NumU; ++U) {
      if (Grid.Enabled[U][V] == 0 || Grid.Locked[U][V] != 0) continue;
      const double N = PointNoise(Grid, U, V);
      if (N < Min) Min = N;
      if (N > Max) Max = N;
    }
  for (int V = 0; V < Grid.NumV; ++V)
    for (int U = 0; U < Grid.NumU; ++U) {
      if (Grid.Enabled[U][V] == 0 || Grid.Locked[U][V] != 0) continue;
      const long double N = PointNoise(Grid, U, V);
      const long double Relative =
          Max > Min ? (N - Min) / ((static_cast<long double>(Max) - Min) * 128.0L) : 0.0L;
      const double D = static_cast<double>(Relative * S.Height + S.Offset / 128.0L);
      TDbl3D& P = Grid.Points[U][V];
      const TDbl3D& Nr = VertexNormals[U][V];
      P.x = static_cast<double>(static_cast<long double>(Nr.x) * D + P.x);
      P.y = static_cast<double>(static_cast<long double>(Nr.y) * D + P.y);
      P.z = static_cast<double>(static_cast<long double>(Nr.z) * D + P.z);
    }
  PerlinNoiseTableDispose();
  ReleaseNormals(VertexNormals);
}

inline void LiteralExecute(TSurfaceGrid& Grid, const LiteralSettings& S) {
  LiteralExecuteWith(Grid, S, LiteralPointNoise);
}
