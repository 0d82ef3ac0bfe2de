// Which arithmetic road the normals and the noise take: the x87 alone, or
// guarded SIMD (AVX2 with FMA, or AVX-512) that hands every doubtful lane
// back to the x87. All roads give the same bits; the choice is speed only.
// The road is chosen once from what the CPU offers; tests and benchmarks may
// force another one that the CPU also offers. Internal to the library: the
// plug-in exports nothing of it and reads no configuration for it.
#pragma once

enum class TRoad { X87 = 0, Avx2 = 1, Avx512 = 2 };

inline constexpr TRoad AllRoads[] = {TRoad::X87, TRoad::Avx2, TRoad::Avx512};

const char* RoadName(TRoad Road);
// Whether this CPU (and this build: SIMD roads exist on x86-64 only) can take Road.
bool RoadAvailable(TRoad Road);
// The fastest available road.
TRoad BestRoad();
// The road the calls take now: BestRoad() unless forced.
TRoad ActiveRoad();
// Makes the calls take Road; false, and no change, when Road is not available.
bool ForceRoad(TRoad Road);
