// Which road each kernel takes on this CPU, found by measuring: the roads win
// differently on different CPUs (on some, the x87's point-normal sums beat
// every guarded SIMD form), so no choice fixed at build time suits all.
#pragma once

#include <cstddef>

#include "kernels/uRoadKernels.h"

// Scratch memory a measurement works in.
inline constexpr std::size_t KernelTrialBytes = 16384;

// Runs the cell rows, the point-normal rows and the table draws on a small
// sample laid out in Scratch (KernelTrialBytes, aligned for doubles), on
// every road this CPU offers, the roads taking turns, one round to warm up
// and then several timed; each kernel takes the road of its fastest run. A
// kernel stays on the x87 unless another road ran it faster in the same
// rounds, so the mix is never slower than the x87 road by what was measured.
// The smoothing in integers has one SIMD form (AVX-512), which it takes
// wherever the CPU has it. About a tenth of a millisecond; every road gives
// the same bits, so the choice changes the time of a call only.
TKernelRoads MeasureKernelRoads(void* Scratch);
