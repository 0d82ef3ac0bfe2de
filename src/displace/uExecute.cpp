// Execute: the noise of every point first, then one sweep over the point
// rows that forms each row's normals and moves its points. All working
// memory is one block taken when the call starts and given back before it
// returns; nothing else is allocated, so a call that cannot have its block
// leaves the grid exactly as it was.
//
// The block holds two regions. The first takes the fresh noise table and,
// once the lattice holds all the noise needs, each point's noise (kept for
// the range and the moves, so each point's noise is evaluated once). The
// second, the lattice's room, holds the kernels' measurement at a process's
// first call, then the noise lattice and, once every point's noise is known,
// the sweep's window of cell rows (ExecuteWorkBytes gives the size).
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

#include "displace/uPasses.h"
#include "displace/uSeamlessPasses.h"
#include "displace/uWorkBlock.h"
#include "kernels/uKernelChoice.h"
#include "noise/uNoiseLattice.h"
#include "noise/uSeamlessNoise.h"
#include "normals/uNormalSweep.h"

namespace {

constexpr std::size_t RoundUp64(std::size_t Bytes) { return (Bytes + 63) / 64 * 64; }

// The default noise: table, lattice, then each point's noise in the table's
// room.
NoiseRange NoiseField(const TGridArrays& Grid, double* Noise, std::pmr::memory_resource* Memory,
                      const TNoiseParameters& Parameters, const TRoadKernels& Kernels) {
  TNoiseLattice Lattice(Memory);
  NoiseLatticeInit(Lattice);
  FillNoiseTable(Noise, Parameters.Seed, Kernels);
  NoiseLatticeSet(Lattice, Noise, Parameters, Kernels, Grid.NumU, Grid.NumV);
  return RangePass(Grid, Lattice, Noise);
}

// The counts describe a corner of the record's arrays.
bool GridInsideArrays(const TSurfaceGrid& Grid) {
  return Grid.NumU >= 0 && Grid.NumU <= GridMax && Grid.NumV >= 0 && Grid.NumV <= GridMax;
}

struct TCallLayout {
  std::size_t TableAndNoiseBytes, LatticeRoomBytes;  // the two regions
};

TCallLayout LayoutOf(const TGridArrays& Grid, bool SeamlessMode) {
  const std::size_t Points = static_cast<std::size_t>(Grid.NumU) * Grid.NumV;
  const std::size_t LatticeBytes = SeamlessMode ? SeamlessLatticeBytes() : NoiseLatticeBytes();
  return TCallLayout{RoundUp64(std::max<std::size_t>(NoiseTableSize, Points) * sizeof(double)),
                     RoundUp64(std::max({LatticeBytes, NormalWindowBytes, KernelTrialBytes}))};
}

// The moves without cells: every normal is the zero vector.
void MoveWithoutNormals(const TGridArrays& Grid, const TMoves& Moves, TDbl3D* ZeroRow) {
  std::memset(static_cast<void*>(ZeroRow), 0, GridMax * sizeof(TDbl3D));
  for (int U = 0; U < Grid.NumU; ++U) MoveRow(Grid, InPlaceOut(Grid), Moves, U, ZeroRow, 0, Grid.NumV);
}

// The noise of every point, in either mode, into the first region; the
// lattice lives in the second.
NoiseRange PointNoise(const TGridArrays& Grid, const TSettings& Settings, const TRoadKernels& Kernels, char* Block,
                      const TCallLayout& Layout) {
  const TNoiseParameters Noise = NoiseParametersOf(Settings);
  double* Values = reinterpret_cast<double*>(Block);
  char* LatticeRoom = Block + Layout.TableAndNoiseBytes;
  // The lattice's arrays come from the second region and nowhere else.
  std::pmr::monotonic_buffer_resource Lattice(LatticeRoom, Layout.LatticeRoomBytes, std::pmr::null_memory_resource());
  return SeamlessModeFor(Grid, Settings) ? SeamlessNoiseField(Grid, Values, &Lattice, Noise, Kernels)
                                         : NoiseField(Grid, Values, &Lattice, Noise, Kernels);
}

}  // namespace

TCallMachine MachineOnRoads(const TKernelRoads& Roads) {
  TCallMachine Machine;
  Machine.Measured = true;
  Machine.Roads = Roads;
  Machine.Kernels = KernelsOn(Roads);
  Machine.BlockSources = OfferedBlockSources();
  return Machine;
}

TCallMachine MachineOnRoad(TRoad Road) { return MachineOnRoads(EveryKernelOn(Road)); }

TNoiseParameters NoiseParametersOf(const TSettings& Settings) {
  TNoiseParameters Noise;
  Noise.Frequency = static_cast<double>(1.0L / Settings.Scale);
  Noise.Persistence = static_cast<double>(Settings.Persistence);
  if (Settings.Seed) Noise.Seed = static_cast<std::uint32_t>(*Settings.Seed);
  return Noise;
}

void MeasureOnce(TCallMachine& Machine, void* Scratch) {
  if (Machine.Measured) return;
  Machine.Roads = MeasureKernelRoads(Scratch);
  Machine.Kernels = KernelsOn(Machine.Roads);
  Machine.Measured = true;
}

// The seamless mode needs cells to wrap; a grid without any takes the
// default noise.
bool SeamlessModeFor(const TGridArrays& Grid, const TSettings& Settings) {
  return Settings.Seamless != 0 && SeamlessApplies(Grid.Kind) && Grid.NumU >= 2 && Grid.NumU <= GridMax &&
         Grid.NumV >= 2 && Grid.NumV <= GridMax;
}

std::size_t SweepWorkBytes(const TGridArrays& Grid, bool SeamlessMode) {
  const TCallLayout Layout = LayoutOf(Grid, SeamlessMode);
  return Layout.TableAndNoiseBytes + Layout.LatticeRoomBytes;
}

void SweepRelief(const TGridArrays& Grid, const TReliefOut& Out, const TSettings& Settings,
                 const TRoadKernels& Kernels, char* Block) {
  const TCallLayout Layout = LayoutOf(Grid, SeamlessModeFor(Grid, Settings));
  const NoiseRange Range = PointNoise(Grid, Settings, Kernels, Block, Layout);
  // The lattice is gone; its room holds the sweep's window, whose every
  // entry the sweep writes before it reads it.
  TDbl3D* Window = reinterpret_cast<TDbl3D*>(Block + Layout.TableAndNoiseBytes);
  const TMoves Moves{reinterpret_cast<const double*>(Block), Range, Settings.Height, Settings.Offset};
  SweepNormals(
      Grid, Kernels, Window,
      [&](int U, const TNormalRow& Row) { MoveRow(Grid, Out, Moves, U, Row.Normals, Row.FirstV, Row.EndV); },
      [&](const TDbl3D& South, const TDbl3D& North) { MovePoles(Grid, Out, Moves, South, North, 0, Grid.NumU); });
}

void Execute(TSurfaceGrid& Grid, TCallMachine& Machine) {
  if (!GridInsideArrays(Grid)) return;

  const TSettings Settings = LoadedSettings();
  const TNoiseParameters Noise = NoiseParametersOf(Settings);
  NoiseFrequency = Noise.Frequency;
  NoisePersistence = Noise.Persistence;
  if (Grid.NumU == 0 || Grid.NumV == 0) return;  // no point to move

  const TGridArrays Arrays = GridArraysOf(Grid);
  const TCallLayout Layout = LayoutOf(Arrays, SeamlessModeFor(Arrays, Settings));
  if (!Machine.Measured) Machine.BlockSources = OfferedBlockSources();
  TScopedWorkBlock Memory;
  if (!AcquireWorkBlock(Memory.Block, Layout.TableAndNoiseBytes + Layout.LatticeRoomBytes, Machine.BlockSources))
    throw std::bad_alloc();
  char* Base = static_cast<char*>(Memory.Block.Base);
  MeasureOnce(Machine, Base + Layout.TableAndNoiseBytes);

  if (GridCountsValid(Grid)) {
    SweepRelief(Arrays, InPlaceOut(Arrays), Settings, Machine.Kernels, Base);
    return;
  }
  const NoiseRange Range = PointNoise(Arrays, Settings, Machine.Kernels, Base, Layout);
  const TMoves Moves{reinterpret_cast<const double*>(Base), Range, Settings.Height, Settings.Offset};
  MoveWithoutNormals(Arrays, Moves, reinterpret_cast<TDbl3D*>(Base + Layout.TableAndNoiseBytes));
}

std::size_t ExecuteWorkBytes(const TSurfaceGrid& Grid) {
  if (!GridInsideArrays(Grid) || Grid.NumU == 0 || Grid.NumV == 0) return 0;
  const TGridArrays Arrays = GridArraysOf(Grid);
  return SweepWorkBytes(Arrays, SeamlessModeFor(Arrays, LoadedSettings()));
}
