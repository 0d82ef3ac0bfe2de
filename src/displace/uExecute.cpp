// Execute: the noise of every point first, then one sweep over the point
// rows that forms each row's normals and moves its points. All working
// memory is one block taken when the call starts and given back before it
// returns; nothing else is allocated, so a call that cannot have its block
// leaves the grid exactly as it was.
//
// The block holds two regions. The first takes the fresh noise table and,
// once the lattice holds all the noise needs, each point's noise (kept for
// the range and the moves, so each point's noise is evaluated once). The
// second holds the noise lattice and, once every point's noise is known, the
// sweep's window of cell rows. At 257 x 257 that is about 1.13 MB.
//
// The sweep (uNormalSweep) forms cell row u from point rows u and u + 1
// before either moves, hands out point row u's normals, and the row's
// movable points move at once; a sphere's poles move last, when the ring
// sums are complete. Each point's normal, noise and displacement have the
// bits the literal order of work (all normals, then the noise, then the two
// passes) gives them: none depends on a point that has moved.
#include "displace/uExecute.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <new>
#include <optional>

#include "displace/uPasses.h"
#include "displace/uSeamlessPasses.h"
#include "normals/uNormalSweep.h"
#include "noise/uNoiseLattice.h"
#include "noise/uPerlinNoise.h"
#include "noise/uSeamlessNoise.h"
#include "displace/uWorkBlock.h"
#include "settings/uSettings.h"

namespace {

constexpr std::size_t RoundUp64(std::size_t Bytes) { return (Bytes + 63) / 64 * 64; }

// The default noise: table, lattice, then each point's noise in the table's
// room.
NoiseRange NoiseField(const TSurfaceGrid& Grid, double* Noise, std::pmr::memory_resource* Memory) {
  TNoiseLattice Lattice(Memory);
  NoiseLatticeInit(Lattice);
  PerlinNoiseTableSetInto(Noise);
  NoiseLatticeSetFrom(Lattice, Noise, Grid.NumU, Grid.NumV);
  return RangePass(Grid, Lattice, Noise);
}

struct TCallLayout {
  std::size_t NoiseBytes, SecondBytes;
};

TCallLayout LayoutOf(const TSurfaceGrid& Grid, bool SeamlessMode) {
  const std::size_t Points = static_cast<std::size_t>(Grid.NumU) * Grid.NumV;
  const std::size_t LatticeBytes = SeamlessMode ? SeamlessLatticeBytes() : NoiseLatticeBytes();
  return TCallLayout{RoundUp64(std::max<std::size_t>(NoiseTableSize, Points) * sizeof(double)),
                     RoundUp64(std::max(LatticeBytes, NormalWindowBytes))};
}

bool SeamlessModeFor(const TSurfaceGrid& Grid) { return Seamless != 0 && SeamlessApplies(Grid.Kind); }

struct TCall {
  TSurfaceGrid& Grid;
  TMoves Moves;
};

void MoveRowOf(void* Context, int U, const TDbl3D* Normals, int FirstV, int EndV) {
  TCall& Call = *static_cast<TCall*>(Context);
  MoveRow(Call.Grid, Call.Moves, U, Normals, FirstV, EndV);
}

void MovePolesOf(void* Context, const TDbl3D& South, const TDbl3D& North) {
  TCall& Call = *static_cast<TCall*>(Context);
  MovePoles(Call.Grid, Call.Moves, South, North);
}

}  // namespace

void Execute(TSurfaceGrid& Grid) {
  // A record without a cell, or larger than its arrays, is left as it is.
  if (!GridCountsValid(Grid)) return;

  NoiseFrequency = static_cast<double>(1.0L / Scale);
  NoisePersistence = static_cast<double>(Persistence);
  NoiseSeed = Seed ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*Seed)) : std::nullopt;
  // Opt-in: noise that wraps around the seams and settles at the poles.
  const bool SeamlessMode = SeamlessModeFor(Grid);

  const TCallLayout Layout = LayoutOf(Grid, SeamlessMode);
  const std::size_t NoiseBytes = Layout.NoiseBytes, SecondBytes = Layout.SecondBytes;

  TScopedWorkBlock Memory;
  if (!AcquireWorkBlock(Memory.Block, NoiseBytes + SecondBytes)) throw std::bad_alloc();
  char* Base = static_cast<char*>(Memory.Block.Base);
  double* Noise = reinterpret_cast<double*>(Base);
  char* Second = Base + NoiseBytes;

  NoiseRange Range;
  {
    // The lattice's arrays come from the second region and nowhere else.
    std::pmr::monotonic_buffer_resource Lattice(Second, SecondBytes, std::pmr::null_memory_resource());
    Range = SeamlessMode ? SeamlessNoiseField(Grid, Noise, &Lattice) : NoiseField(Grid, Noise, &Lattice);
  }

  // The lattice is gone; its room holds the sweep's window, zeroed as fresh
  // memory is, though the sweep writes every entry before reading it.
  std::memset(Second, 0, NormalWindowBytes);
  TDbl3D* Window = reinterpret_cast<TDbl3D*>(Second);
  TCall Call{Grid, TMoves{Noise, Range, Height, Offset}};
  SweepNormals(Grid, Window, TNormalRowSink{&Call, MoveRowOf, MovePolesOf});
}

std::size_t ExecuteWorkBytes(const TSurfaceGrid& Grid) {
  if (!GridCountsValid(Grid)) return 0;
  const TCallLayout Layout = LayoutOf(Grid, SeamlessModeFor(Grid));
  return Layout.NoiseBytes + Layout.SecondBytes;
}
