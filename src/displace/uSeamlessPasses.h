// The seamless mode's noise and passes: a fresh table, the seamless lattice,
// the range pass and the displacement pass, for a grid with a joined
// direction.
#pragma once

#include <cstdint>

#include "plugin/uHostRecords.h"

// The seamless mode changes the noise of kinds with a joined direction
// (sphere, torus, tube); a sheet and the other kinds keep the default road.
bool SeamlessApplies(std::uint8_t Kind);

// Steps 3 to 5 of Execute in the seamless mode, after the normals and the
// noise parameters: creates, fills and releases NoiseTable,
// builds the seamless lattice, finds the range of the movable points' noise
// and moves them. Allocates only before the first point moves; may throw then.
void SeamlessNoisePasses(TSurfaceGrid& Grid, std::int32_t Height, std::int32_t Offset);
