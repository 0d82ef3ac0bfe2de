// The stand-in host's 3-D vector arithmetic for meshes, pictures and
// summaries: plain double operations, each written once. The plug-in's own
// helpers, with their extended-precision rounding points, are not for this.
#pragma once

#include <cmath>

#include "grid/uHostRecords.h"

inline TDbl3D VecSum(TDbl3D A, TDbl3D B) { return {A.x + B.x, A.y + B.y, A.z + B.z}; }
inline TDbl3D VecDifference(TDbl3D A, TDbl3D B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }
inline TDbl3D VecScaled(TDbl3D A, double S) { return {A.x * S, A.y * S, A.z * S}; }
inline double VecDot(TDbl3D A, TDbl3D B) { return A.x * B.x + A.y * B.y + A.z * B.z; }
inline double VecLength(TDbl3D A) { return std::sqrt(VecDot(A, A)); }

inline TDbl3D VecCross(TDbl3D A, TDbl3D B) {
  return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}

// A divided by its length; the zero vector when that length is zero or not
// finite, so a degenerate normal never spreads NaNs.
inline TDbl3D VecUnit(TDbl3D A) {
  const double Length = VecLength(A);
  if (!(Length > 0.0) || !std::isfinite(Length)) return {0.0, 0.0, 0.0};
  return {A.x / Length, A.y / Length, A.z / Length};
}
