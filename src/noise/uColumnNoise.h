// The noise of a whole grid column at once: every value has the bits the
// literal noise gives at that grid index.
#pragma once

#include "noise/uNoiseLattice.h"

// Out[V] = the noise at grid index (U, V) for V = 0 .. NumV - 1, NumV at most
// LatticeIndexCount; U and every V below NumV must be among the indices the
// lattice was set for.
void ColumnNoise(const TNoiseLattice& Lattice, int U, int NumV, double* Out);
