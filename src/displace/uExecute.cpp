// Execute: normals, a fresh noise table, the range pass and the displacement
// pass, in that order. The grid changes only in the displacement pass, which
// allocates nothing, so a failed allocation leaves it exactly as it was.
//
// The range pass takes each point's noise from the call's noise lattice,
// built once from the fresh table; it gives every point the bits
// PerlinNoise_2D gives it, at a fraction of the cost. The table is released
// as soon as the lattice holds what the passes need, and the per-point
// noise the range pass keeps for the displacement pass is allocated after
// that, so the call never holds more than while it builds the normals.
#include "displace/uExecute.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "displace/uPasses.h"
#include "displace/uSeamlessPasses.h"
#include "geometry/uNormals.h"
#include "noise/uNoiseLattice.h"
#include "noise/uPerlinNoise.h"
#include "settings/uSettings.h"

namespace {

// Releases every buffer of the call on every way out, so each call starts
// from empty buffers even after one that ended by an error.
struct CallBuffers {
  CallBuffers() = default;
  CallBuffers(const CallBuffers&) = delete;
  CallBuffers& operator=(const CallBuffers&) = delete;
  ~CallBuffers() {
    PerlinNoiseTableDispose();
    ReleaseNormals(VertexNormals);
    ReleaseNormals(FaceNormals);
  }
};

}  // namespace

void Execute(TSurfaceGrid& Grid) {
  // A record without a cell, or larger than its arrays, is left as it is.
  if (!GridCountsValid(Grid)) return;

  CallBuffers Buffers;
  BuildNormals(Grid);

  NoiseFrequency = static_cast<double>(1.0L / Scale);
  NoisePersistence = static_cast<double>(Persistence);
  NoiseSeed = Seed ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*Seed)) : std::nullopt;
  // Opt-in: noise that wraps around the seams and settles at the poles.
  if (Seamless != 0 && SeamlessApplies(Grid.Kind)) {
    SeamlessNoisePasses(Grid, Height, Offset);
    return;
  }
  PerlinNoiseTableInit();
  TNoiseLattice Lattice;
  NoiseLatticeInit(Lattice);
  PerlinNoiseTableSet();
  NoiseLatticeSet(Lattice, Grid.NumU, Grid.NumV);
  PerlinNoiseTableDispose();

  std::vector<double> Noise(static_cast<std::size_t>(Grid.NumU) * Grid.NumV);
  const NoiseRange Range = RangePass(Grid, Lattice, Noise.data());
  DisplacementPass(Grid, Noise.data(), Range, Height, Offset);
}
