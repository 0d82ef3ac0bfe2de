// The seamless mode's noise: a fresh table, the seamless lattice and each
// point's noise, for a grid with a joined direction.
#pragma once

#include <cstdint>
#include <memory_resource>

#include "displace/uDisplacement.h"
#include "grid/uGridArrays.h"
#include "kernels/uRoadKernels.h"
#include "noise/uPerlinNoise.h"
#include "noise/uSeamlessNoise.h"

// The seamless mode changes the noise of kinds with a joined direction
// (sphere, torus, tube); a sheet and the other kinds keep the default road.
bool SeamlessApplies(std::uint8_t Kind);

// What the seamless noise needs to know of the grid.
TSeamlessLayout SeamlessLayoutOf(const TGridArrays& Grid);

// Fills Noise (room for NoiseTableSize and for NumU * NumV doubles) first
// with a fresh table under Parameters, then, once the seamless lattice (taken
// from Memory, SeamlessLatticeBytes() of it) holds all the noise needs, with
// each point's noise at [u * NumV + v]. Returns the range of the movable
// points' noise. For grids with at least one cell.
NoiseRange SeamlessNoiseField(const TGridArrays& Grid, double* Noise, std::pmr::memory_resource* Memory,
                              const TNoiseParameters& Parameters, const TRoadKernels& Kernels);
