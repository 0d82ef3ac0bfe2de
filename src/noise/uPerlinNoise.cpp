// Placeholder until the noise module lands.
#include "noise/uPerlinNoise.h"

std::vector<double> NoiseTable;
double NoiseFrequency = 0.5;
double NoisePersistence = 0.65;
std::optional<std::uint32_t> NoiseSeed;

void PerlinNoiseTableInit() { NoiseTable.resize(NoiseTableSize); }
void PerlinNoiseTableSet() {}
void PerlinNoiseTableDispose() { std::vector<double>().swap(NoiseTable); }
double Noise(std::int32_t, std::int32_t) { return 0; }
double SmoothedNoise1(std::int32_t, std::int32_t) { return 0; }
double Interpolate(double a, double, double) { return a; }
double InterpolatedNoise(double, double) { return 0; }
double PerlinNoise_2D(double, double) { return 0; }
