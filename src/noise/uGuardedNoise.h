// The noise of a whole grid column at once, on the active arithmetic road:
// every value has the bits LatticeNoise (and so PerlinNoise_2D) gives.
#pragma once

#include "geometry/uArithPath.h"
#include "noise/uNoiseLattice.h"

// Out[V] = LatticeNoise(Lattice, U, V) for V = 0 .. NumV - 1, NumV at most
// LatticeIndexCount; U and every V below NumV must be among the indices the
// lattice was set for.
void ColumnNoise(const TNoiseLattice& Lattice, int U, int NumV, double* Out);
void ColumnNoiseOn(TArithPath Path, const TNoiseLattice& Lattice, int U, int NumV, double* Out);

// The two guarded steps on their own, for the verifier: Out[i] =
// noise_steps::Blend(A[i], B[i], F[i]), and Out[i] = noise_steps::AddOctave(
// N[i], Amplitude[i], Total[i]). Each returns how many lanes went back to the
// x87.
int BlendBatchOn(TArithPath Path, const double* A, const double* B, const double* F, double* Out, int Count);
int AddOctaveBatchOn(TArithPath Path, const double* N, const double* Amplitude, const double* Total, double* Out,
                     int Count);
