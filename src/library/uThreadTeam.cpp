// Why oneTBB (docs/library.md): its one pool is shared by every caller,
// Blender's own work included, so calls made at once never oversubscribe;
// a child forked while a call was running in the parent can run calls of its
// own (GNU OpenMP's children hang there, 10 of 10); and it is a Debian
// package.
//
// No thread library survives a fork whole: only the forking thread goes on in
// the child, and a lock one of the others held stays taken there (oneTBB's
// children hung in 2 of 10 forks made while another thread was inside a
// call). So a child forked after this process's calls had started threads
// runs its calls on its calling thread alone: the same bits, and it always
// finishes.
#include "library/uThreadTeam.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>

#if defined(GRELT_HAVE_TBB)
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace {

std::atomic<bool> ThreadsStarted{false};  // a call of this process has shared out its work
std::atomic<bool> ForkedAfterThreads{false};  // this process is a child forked after that

void ForkedChild() {
  if (ThreadsStarted.load(std::memory_order_relaxed)) ForkedAfterThreads.store(true, std::memory_order_relaxed);
}

// Registered when the library is loaded, before any call can start a thread.
[[maybe_unused]] const int ForkWatch = pthread_atfork(nullptr, nullptr, ForkedChild);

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
  if (ForkedAfterThreads.load(std::memory_order_relaxed)) Threads = 1;
  if (Threads != 1) ThreadsStarted.store(true, std::memory_order_relaxed);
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
