// For context: a six-octave coherent noise from another library, persistence
// 0.65, at the 257 x 257 grid indices scaled as Scale 2 scales them.
#if defined(GRELT_HAVE_LIBNOISE)

#include <benchmark/benchmark.h>

#include <libnoise/noise.h>

namespace {

void PeerNoiseAtAllPoints(benchmark::State& State) {
  noise::module::Perlin Perlin;
  Perlin.SetOctaveCount(6);
  Perlin.SetPersistence(0.65);
  Perlin.SetSeed(4242);
  for (auto _ : State) {
    double Sum = 0;
    for (int V = 0; V < 257; ++V)
      for (int U = 0; U < 257; ++U) Sum += Perlin.GetValue(U * 0.5, V * 0.5, 0.0);
    benchmark::DoNotOptimize(Sum);
  }
}
BENCHMARK(PeerNoiseAtAllPoints)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
