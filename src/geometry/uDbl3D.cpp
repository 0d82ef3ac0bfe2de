// Placeholder until the vector helpers land.
#include "geometry/uDbl3D.h"

TDbl3D Dbl3DAdd(TDbl3D A, TDbl3D) { return A; }
TDbl3D Dbl3DAdd4(TDbl3D A, TDbl3D, TDbl3D, TDbl3D) { return A; }
TDbl3D Dbl3DNormalize(TDbl3D A) { return A; }
TDbl3D Dbl3DNormal(TDbl3D A, TDbl3D, TDbl3D) { return A; }
TDbl3D Normal4(TDbl3D A, TDbl3D, TDbl3D, TDbl3D) { return A; }
