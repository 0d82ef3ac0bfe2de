// 3-D vectors and the vector helpers the normal fields are built from.
//
// Every helper takes its vectors by value and returns a new one, so a result
// may be stored into one of its own arguments. Inside one formula the
// arithmetic runs in long double (x87 extended precision on x86) and is
// rounded to double once, where the component is stored.
#pragma once

struct TDbl3D {
  double x, y, z;
};
static_assert(sizeof(TDbl3D) == 24, "TDbl3D is three packed doubles");

// A + B, component by component.
TDbl3D Dbl3DAdd(TDbl3D A, TDbl3D B);

// ((A + B) + C) + D per component, summed in long double, rounded once.
TDbl3D Dbl3DAdd4(TDbl3D A, TDbl3D B, TDbl3D C, TDbl3D D);

// A divided by its length; the zero vector when the length is not above 0.
TDbl3D Dbl3DNormalize(TDbl3D A);

// normalize(B - A) x normalize(C - A): the triangle's normal, scaled by the
// sine of its angle at A (not normalised).
TDbl3D Dbl3DNormal(TDbl3D A, TDbl3D B, TDbl3D C);

// Unit normal of the cell with base corner A, U neighbour B, V neighbour C
// and opposite corner D: the two triangles split along A-D, summed and
// normalised. The zero vector when all four corners coincide.
TDbl3D Normal4(TDbl3D A, TDbl3D B, TDbl3D C, TDbl3D D);
