// The two passes over the movable points: the range of their noise, then the
// move of each along its vertex normal. Neither allocates.
#pragma once

#include <cstdint>

#include "displace/uDisplacement.h"
#include "noise/uNoiseLattice.h"
#include "plugin/uHostRecords.h"

// The minimum (from 1.0) and maximum (from 0.0) of the noise over the movable
// points.
NoiseRange RangePass(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice);

// Moves every movable point by its displacement along VertexNormals[u][v].
void DisplacementPass(TSurfaceGrid& Grid, const TNoiseLattice& Lattice, NoiseRange Range,
                      std::int32_t Height, std::int32_t Offset);
