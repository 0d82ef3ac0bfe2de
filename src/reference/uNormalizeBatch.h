// The guarded normalisation alone, over many vectors on a given road: what
// the verifier and the benchmarks drive. The plug-in normalises only inside
// the sum kernels (normals/uGuardedNormalize.h).
#pragma once

#include "roads/uArithPath.h"

// Dbl3DNormalize of the Count vectors (X[i], Y[i], Z[i]) in place, on the
// given road, which must be available; returns how many vectors the guard
// sent back to the x87.
int NormalizeBatchOn(TArithPath Path, double* X, double* Y, double* Z, int Count);
