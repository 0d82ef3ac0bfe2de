// Dbl3DNormalize over many vectors at once, on the active arithmetic road:
// the bits of each result are those of Dbl3DNormalize on the same input.
#pragma once

#include "geometry/uArithPath.h"

// Normalises the Count vectors (X[i], Y[i], Z[i]) in place.
void NormalizeBatch(double* X, double* Y, double* Z, int Count);

// The same on the given road, which must be available; returns how many
// vectors the guard sent back to the x87 (for the verifier and benchmarks).
int NormalizeBatchOn(TArithPath Path, double* X, double* Y, double* Z, int Count);
