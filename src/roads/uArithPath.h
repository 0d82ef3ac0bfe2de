// Which arithmetic road the normals and the noise take: the x87 alone, or
// guarded SIMD (AVX2 with FMA, or AVX-512) that hands every doubtful lane
// back to the x87. All roads give the same bits; the choice is speed only.
// The road is chosen once from what the CPU offers; tests and benchmarks may
// force another one that the CPU also offers. Internal to the library: the
// plug-in exports nothing of it and reads no configuration for it.
#pragma once

enum class TArithPath { X87 = 0, Avx2 = 1, Avx512 = 2 };

inline constexpr TArithPath AllArithPaths[] = {TArithPath::X87, TArithPath::Avx2, TArithPath::Avx512};

const char* ArithPathName(TArithPath Path);
// Whether this CPU (and this build: SIMD roads exist on x86-64 only) can take Path.
bool ArithPathAvailable(TArithPath Path);
// The fastest available road.
TArithPath BestArithPath();
// The road the calls take now: BestArithPath() unless forced.
TArithPath ActiveArithPath();
// Makes the calls take Path; false, and no change, when Path is not available.
bool ForceArithPath(TArithPath Path);
