// The arithmetic roads: the x87 alone, or guarded SIMD (AVX2 with FMA, or
// AVX-512) that hands every doubtful lane back to the x87. All roads give the
// same bits; a road is chosen for speed only, kernel by kernel
// (kernels/uKernelChoice.h). Internal to the library: the plug-in exports
// nothing of it and reads no configuration for it.
#pragma once

enum class TRoad { X87 = 0, Avx2 = 1, Avx512 = 2 };

inline constexpr int RoadCount = 3;
inline constexpr TRoad AllRoads[RoadCount] = {TRoad::X87, TRoad::Avx2, TRoad::Avx512};

const char* RoadName(TRoad Road);
// Whether this CPU (and this build: SIMD roads exist on x86-64 only) can take Road.
bool RoadAvailable(TRoad Road);
// The widest road this CPU offers: what the tests and benchmarks take when
// they want "the SIMD road".
TRoad WidestRoad();
