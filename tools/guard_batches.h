// The guarded steps alone, over many vectors on a given road: what the
// verifier and the benchmarks drive. The plug-in takes them only inside its
// row kernels (kernels/uRoadKernels.h).
#pragma once

#include "roads/uRoad.h"

// Dbl3DNormalize of the Count vectors (X[i], Y[i], Z[i]) in place, on the
// given road, which must be available; returns how many vectors the guard
// sent back to the x87.
int NormalizeBatchOn(TRoad Road, double* X, double* Y, double* Z, int Count);

// Dbl3DNormalize(Dbl3DAdd4(T0, T1, T2, T3)) (Terms 4) or
// Dbl3DNormalize(Dbl3DAdd(T0, T1)) (Terms 2) of Count entries, term t's
// component c of entry i at In[(3 t + c) * Stride + i], into X, Y and Z; on
// the given road, which must be available, returning how many entries went
// back to the x87.
int SumNormalizeOn(TRoad Road, const double* In, int Stride, int Terms, int Count, double* X, double* Y,
                   double* Z);
