// The relief in three passes, each cut into bands of rows that a team of
// threads shares out: first every cell normal (and, beside them, the noise
// table and lattice), then every point's noise with the range of the movable
// points' noise, then every point's normal and move. Nothing is written to
// the caller's arrays before the last pass, which runs only once every cell
// normal is known, so a point may be moved in place while its neighbours'
// cells are read by another band. Every value has the bits the one-thread
// sweep (uExecute.h) gives it, whatever the number of bands and threads.
#pragma once

#include <cstddef>

#include "grid/uGridArrays.h"
#include "kernels/uRoadKernels.h"
#include "settings/uSettings.h"

// The most threads a team has, and the bands each of them takes of a pass
// (a few each, so that a thread the machine holds back is made up for by
// the others).
inline constexpr int MaxBands = 32;
inline constexpr int BandsPerThread = 4;

// How a call shares out its passes: Run(Self, Count, Body, Context) calls
// Body(Context, Piece, Slot) once for each Piece from 0 to Count - 1, on any
// of the threads the call may use, and returns when every piece has
// returned. Slot (0 .. Bands - 1) tells the thread: no two pieces that run at
// once have the same. A body never throws.
struct TTeam {
  using TBody = void (*)(void* Context, int Piece, int Slot);
  void (*Run)(void* Self, int Count, TBody Body, void* Context) = nullptr;
  void* Self = nullptr;
  int Bands = 1;  // threads, 1 .. MaxBands
};

// A team of one: the pieces in turn, on the calling thread.
TTeam CallingThreadOnly();

// Team.Run with a callable Body(Piece, Slot).
template <class TBodyFn>
void RunPieces(const TTeam& Team, int Count, TBodyFn& Body) {
  Team.Run(Team.Self, Count, [](void* Context, int Piece, int Slot) { (*static_cast<TBodyFn*>(Context))(Piece, Slot); },
           &Body);
}

// The bytes of working memory BandedRelief needs (aligned to 64 bytes;
// whatever it held before).
std::size_t BandedWorkBytes(const TGridArrays& Grid, bool SeamlessMode, int Bands);

// The relief of a grid of 2 to GridMax points each way under Settings, on
// Kernels, its passes shared out by Team; Out as TReliefOut says. Returns
// false, with nothing written, when a point of the grid is not finite.
bool BandedRelief(const TGridArrays& Grid, const TReliefOut& Out, const TSettings& Settings,
                  const TRoadKernels& Kernels, char* Block, const TTeam& Team);
