// Vector helpers. Each formula is one long double expression, rounded to
// double by the explicit conversion where its component is stored; every
// argument is a copy, so a caller may store a result over an argument.
#include "geometry/uDbl3D.h"

#include <cmath>

namespace {

using Ext = long double;

// Length of A, summed and rooted in extended precision, rounded once.
double Length(TDbl3D A) {
  const Ext SumOfSquares = Ext(A.x) * A.x + Ext(A.y) * A.y + Ext(A.z) * A.z;
  return static_cast<double>(std::sqrt(SumOfSquares));
}

}  // namespace

TDbl3D Dbl3DAdd(TDbl3D A, TDbl3D B) {
  TDbl3D R;
  R.x = static_cast<double>(Ext(A.x) + B.x);
  R.y = static_cast<double>(Ext(A.y) + B.y);
  R.z = static_cast<double>(Ext(A.z) + B.z);
  return R;
}

TDbl3D Dbl3DAdd4(TDbl3D A, TDbl3D B, TDbl3D C, TDbl3D D) {
  TDbl3D R;
  R.x = static_cast<double>(((Ext(A.x) + B.x) + C.x) + D.x);
  R.y = static_cast<double>(((Ext(A.y) + B.y) + C.y) + D.y);
  R.z = static_cast<double>(((Ext(A.z) + B.z) + C.z) + D.z);
  return R;
}

TDbl3D Dbl3DNormalize(TDbl3D A) {
  const double L = Length(A);
  // Written as a negated test so that a NaN length also gives the zero vector.
  if (!(L > 0.0)) return TDbl3D{0.0, 0.0, 0.0};
  TDbl3D R;
  R.x = static_cast<double>(Ext(A.x) / L);
  R.y = static_cast<double>(Ext(A.y) / L);
  R.z = static_cast<double>(Ext(A.z) / L);
  return R;
}

TDbl3D Dbl3DNormal(TDbl3D A, TDbl3D B, TDbl3D C) {
  TDbl3D E1;
  E1.x = static_cast<double>(Ext(B.x) - A.x);
  E1.y = static_cast<double>(Ext(B.y) - A.y);
  E1.z = static_cast<double>(Ext(B.z) - A.z);
  TDbl3D E2;
  E2.x = static_cast<double>(Ext(C.x) - A.x);
  E2.y = static_cast<double>(Ext(C.y) - A.y);
  E2.z = static_cast<double>(Ext(C.z) - A.z);
  const TDbl3D U = Dbl3DNormalize(E1);
  const TDbl3D V = Dbl3DNormalize(E2);
  TDbl3D R;
  R.x = static_cast<double>(Ext(U.y) * V.z - Ext(U.z) * V.y);
  R.y = static_cast<double>(Ext(U.z) * V.x - Ext(U.x) * V.z);
  R.z = static_cast<double>(Ext(U.x) * V.y - Ext(U.y) * V.x);
  return R;
}

TDbl3D Normal4(TDbl3D A, TDbl3D B, TDbl3D C, TDbl3D D) {
  const TDbl3D N1 = Dbl3DNormal(A, B, D);
  const TDbl3D N2 = Dbl3DNormal(A, D, C);
  return Dbl3DNormalize(Dbl3DAdd(N1, N2));
}
