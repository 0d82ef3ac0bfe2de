// The arithmetic of the two passes for one point: the running noise range,
// the displacement d, and the move along the normal.
#pragma once

#include <cstdint>

#include "grid/uDbl3D.h"

// The running minimum starts at 1.0 and the maximum at 0.0, not at the first
// value found: the range used is [min(1, smallest), max(0, largest)].
struct NoiseRange {
  double Min = 1.0;
  double Max = 0.0;
};

inline void IncludeInRange(NoiseRange& Range, double N) {
  if (N < Range.Min) Range.Min = N;
  if (N > Range.Max) Range.Max = N;
}

// d = ((n - min) / ((max - min) * 128)) * Height + Offset / 128, in long double,
// rounded once. An empty range (every movable value equal) puts every point at
// the bottom of the relief, d = Offset / 128, instead of dividing 0 by 0.
inline double Displacement(double N, NoiseRange Range, std::int32_t Height, std::int32_t Offset) {
  const long double Span = static_cast<long double>(Range.Max) - Range.Min;
  const long double Relative =
      Span > 0 ? (static_cast<long double>(N) - Range.Min) / (Span * 128.0L) : 0.0L;
  return static_cast<double>(Relative * Height + static_cast<long double>(Offset) / 128.0L);
}

// Point + Normal * d per coordinate, in long double, each rounded once.
inline TDbl3D MovedPoint(const TDbl3D& Point, const TDbl3D& Normal, double D) {
  TDbl3D R;
  R.x = static_cast<double>(static_cast<long double>(Normal.x) * D + Point.x);
  R.y = static_cast<double>(static_cast<long double>(Normal.y) * D + Point.y);
  R.z = static_cast<double>(static_cast<long double>(Normal.z) * D + Point.z);
  return R;
}

inline void MovePoint(TDbl3D& Point, const TDbl3D& Normal, double D) { Point = MovedPoint(Point, Normal, D); }
