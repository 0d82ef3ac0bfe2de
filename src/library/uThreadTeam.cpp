// Why oneTBB (docs/library.md): a child forked while another thread was
// inside a call calls again and finishes (GNU OpenMP hangs there, 10 of 10
// children); its one pool is shared by every caller, Blender's own work
// included; and it is a Debian package.
#include "library/uThreadTeam.h"

#include <algorithm>

#if defined(GRELT_HAVE_TBB)
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace {

struct TTeamRun {
  FpuControls Controls;
};

void RunPieces(void* Self, int Count, TTeam::TBody Body, void* Context) {
  const TTeamRun& Run = *static_cast<const TTeamRun*>(Self);
#if defined(GRELT_HAVE_TBB)
  if (Count > 1) {
    tbb::parallel_for(
        tbb::blocked_range<int>(0, Count, 1),
        [&](const tbb::blocked_range<int>& Pieces) {
          const FpuControlsScope Scope(Run.Controls);
          const int Slot = tbb::this_task_arena::current_thread_index();
          for (int Piece = Pieces.begin(); Piece < Pieces.end(); ++Piece) Body(Context, Piece, Slot);
        },
        tbb::simple_partitioner());
    return;
  }
#endif
  (void)Run;
  for (int Piece = 0; Piece < Count; ++Piece) Body(Context, Piece, 0);
}

}  // namespace

int CoresAvailable() {
#if defined(GRELT_HAVE_TBB)
  return std::max(1, tbb::this_task_arena::max_concurrency());
#else
  return 1;
#endif
}

int BandsFor(int Threads) { return std::clamp(Threads == 0 ? CoresAvailable() : Threads, 1, MaxBands); }

bool WithTeam(int Threads, const FpuControls& Controls, bool (*Relief)(void* Context, const TTeam& Team),
              void* Context) {
  TTeamRun Run{Controls};
  TTeam Team;
  Team.Run = RunPieces;
  Team.Self = &Run;
  Team.Bands = BandsFor(Threads);
#if defined(GRELT_HAVE_TBB)
  // A count below the cores: an arena of that many slots keeps the call to
  // that many threads (and each thread's slot below it); every core: the
  // arena the caller is in already, unless it has more slots than a team.
  const int Cores = CoresAvailable();
  if ((Threads > 1 && Threads < Cores) || (Threads != 1 && Cores > MaxBands)) {
    tbb::task_arena Arena(Team.Bands);
    bool Result = false;
    Arena.execute([&] { Result = Relief(Context, Team); });
    return Result;
  }
#endif
  if (Threads == 1) Team = CallingThreadOnly();
  return Relief(Context, Team);
}
