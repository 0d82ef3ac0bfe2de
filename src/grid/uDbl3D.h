// 3-D vectors and the vector helpers the normal fields are built from.
//
// Every helper takes its vectors by value and returns a new one, so a result
// may be stored into one of its own arguments. Inside one formula the
// arithmetic runs in long double (x87 extended precision on x86) and is
// rounded to double once, where the component is stored. The helpers are
// inline so that the normal passes, which call them a few hundred thousand
// times per grid, pay for the arithmetic only.
#pragma once

#include <cmath>

struct TDbl3D {
  double x, y, z;
};
static_assert(sizeof(TDbl3D) == 24, "TDbl3D is three packed doubles");

// B - A per component, each difference rounded to double.
inline TDbl3D Dbl3DSub(TDbl3D B, TDbl3D A) {
  using Ext = long double;
  TDbl3D R;
  R.x = static_cast<double>(Ext(B.x) - A.x);
  R.y = static_cast<double>(Ext(B.y) - A.y);
  R.z = static_cast<double>(Ext(B.z) - A.z);
  return R;
}

// A + B, component by component.
inline TDbl3D Dbl3DAdd(TDbl3D A, TDbl3D B) {
  using Ext = long double;
  TDbl3D R;
  R.x = static_cast<double>(Ext(A.x) + B.x);
  R.y = static_cast<double>(Ext(A.y) + B.y);
  R.z = static_cast<double>(Ext(A.z) + B.z);
  return R;
}

// ((A + B) + C) + D per component, summed in long double, rounded once.
inline TDbl3D Dbl3DAdd4(TDbl3D A, TDbl3D B, TDbl3D C, TDbl3D D) {
  using Ext = long double;
  TDbl3D R;
  R.x = static_cast<double>(((Ext(A.x) + B.x) + C.x) + D.x);
  R.y = static_cast<double>(((Ext(A.y) + B.y) + C.y) + D.y);
  R.z = static_cast<double>(((Ext(A.z) + B.z) + C.z) + D.z);
  return R;
}

// A divided by its length; the zero vector when the length is not above 0.
// The squares are summed and rooted in long double and the length rounded to
// double; each quotient divides by that rounded length.
inline TDbl3D Dbl3DNormalize(TDbl3D A) {
  using Ext = long double;
  const Ext SumOfSquares = Ext(A.x) * A.x + Ext(A.y) * A.y + Ext(A.z) * A.z;
  const double L = static_cast<double>(std::sqrt(SumOfSquares));
  // Written as a negated test so that a NaN length also gives the zero vector.
  if (!(L > 0.0)) return TDbl3D{0.0, 0.0, 0.0};
  TDbl3D R;
  R.x = static_cast<double>(Ext(A.x) / L);
  R.y = static_cast<double>(Ext(A.y) / L);
  R.z = static_cast<double>(Ext(A.z) / L);
  return R;
}

// U x V, each component formed from its two products and rounded once.
inline TDbl3D Dbl3DCross(TDbl3D U, TDbl3D V) {
  using Ext = long double;
  TDbl3D R;
  R.x = static_cast<double>(Ext(U.y) * V.z - Ext(U.z) * V.y);
  R.y = static_cast<double>(Ext(U.z) * V.x - Ext(U.x) * V.z);
  R.z = static_cast<double>(Ext(U.x) * V.y - Ext(U.y) * V.x);
  return R;
}

// Unit normal of the cell with base corner A, U neighbour B, V neighbour C
// and opposite corner D: the two triangles A, B, D and A, D, C split along
// A-D, summed and normalised. The zero vector when all four corners
// coincide. Both triangles use the unit diagonal, so it is formed once (the
// triangles one by one, Dbl3DNormal, are the reference form's).
inline TDbl3D Normal4(TDbl3D A, TDbl3D B, TDbl3D C, TDbl3D D) {
  const TDbl3D AlongU = Dbl3DNormalize(Dbl3DSub(B, A));
  const TDbl3D Diagonal = Dbl3DNormalize(Dbl3DSub(D, A));
  const TDbl3D AlongV = Dbl3DNormalize(Dbl3DSub(C, A));
  return Dbl3DNormalize(Dbl3DAdd(Dbl3DCross(AlongU, Diagonal), Dbl3DCross(Diagonal, AlongV)));
}
