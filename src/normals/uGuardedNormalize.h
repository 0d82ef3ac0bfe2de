// The normal kernels over many vectors at once, on the active arithmetic
// road or a given one: the bits of each result are those of the x87 road.
#pragma once

#include "roads/uArithPath.h"
#include "grid/uDbl3D.h"

// Row[v] = Normal4(Here[v], Next[v], Here[v + 1], Next[v + 1]) for v = 0 ..
// Cv - 1: one row of cell normals, Here and Next being two neighbouring rows
// of points; on the road the active one routes cells to.
void FaceRow(const TDbl3D* Here, const TDbl3D* Next, int Cv, TDbl3D* Row);
// The same on the given road; returns how many cells went back to the x87.
int FaceRowOn(TArithPath Path, const TDbl3D* Here, const TDbl3D* Next, int Cv, TDbl3D* Row);

// Dbl3DNormalize(Dbl3DAdd4(T0, T1, T2, T3)) (Terms 4) or
// Dbl3DNormalize(Dbl3DAdd(T0, T1)) (Terms 2) of Count entries, term t's
// component c of entry i at In[(3 t + c) * Stride + i], into X, Y and Z; on
// the given road, returning how many entries went back to the x87.
int SumNormalizeOn(TArithPath Path, const double* In, int Stride, int Terms, int Count, double* X, double* Y,
                   double* Z);

// Out[i] = Dbl3DNormalize(Dbl3DAdd4(Prev[i], Prev[i + 1], Cur[i], Cur[i + 1]))
// for i = 0 .. Count - 1: the interior point normals between two rows of
// cell normals, Prev and Cur holding Count + 1 each; on the road the active
// one routes vertex rows to.
void VertexRow(const TDbl3D* Prev, const TDbl3D* Cur, int Count, TDbl3D* Out);
// The same on the given road; returns how many entries went back to the x87.
int VertexRowOn(TArithPath Path, const TDbl3D* Prev, const TDbl3D* Cur, int Count, TDbl3D* Out);
