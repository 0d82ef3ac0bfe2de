// The two passes over the movable points: the range of their noise, then the
// move of each along its vertex normal. Neither allocates.
#pragma once

#include <cstdint>

#include "displace/uDisplacement.h"
#include "noise/uNoiseLattice.h"
#include "plugin/uHostRecords.h"

// Fills Noise (NumU * NumV doubles, [u * NumV + v]) with each point's noise,
// evaluated once per point at the indices of its seam original, and returns
// the minimum (from 1.0) and maximum (from 0.0) over the movable points.
NoiseRange RangePass(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice, double* Noise);

// The minimum (from 1.0) and maximum (from 0.0) of the movable points' noise
// in Noise, each point reading its seam original's value.
NoiseRange MovableRange(const TSurfaceGrid& Grid, const double* Noise);

// Moves every movable point by its displacement along VertexNormals[u][v],
// taking its noise from what RangePass left in Noise.
void DisplacementPass(TSurfaceGrid& Grid, const double* Noise, NoiseRange Range, std::int32_t Height,
                      std::int32_t Offset);
