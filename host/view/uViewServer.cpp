#include "view/uViewServer.h"

#include <malloc.h>

#include "view/uViewApi.h"
#include "view/uViewCalls.h"
#include "view/uViewListener.h"
#include "view/uViewSitePolicy.h"
#include "view/uViewWorker.h"

namespace {

// A quiet spell after which the heap's free pages go back to the system.
constexpr std::chrono::milliseconds QuietSpell{1'000};

// Large blocks come from the heap and stay there between calls, rather than
// being mapped afresh and faulted in page by page on every settings change
// (tens of microseconds a page on some machines); the worker hands the heap
// back to the system once the calls stop for a while. One arena for every
// thread: malloc_trim gives back the top of the main heap only, where a
// thread's own arena would keep its top for good.
void KeepLargeBlocks() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace

struct TViewServer::TState {
  TViewSite Site;
  TViewCalls Calls;
  TViewWorker Worker;
  TSessionShared Shared;
  TViewListener Listener;

  explicit TState(const TViewSetup& Setup)
      : Calls(Setup.Heightmap),
        Worker(Setup.Limits.CallRequests, QuietSpell),
        Shared{Site, Worker, Calls, Setup.Limits},
        Listener(Setup.Port, Shared) {
    Site.Files = ViewFiles(Setup.ThreeFolder);
    if (!Setup.Heightmap.Heightmap.empty()) {
      const TSurfaceGrid& Grid = *Calls.Grids.front().Prepared.Grid;
      Site.Heightmap = TViewHeightmap{Setup.Heightmap, Grid.NumU, Grid.NumV};
    }
    Site.Rules = std::make_shared<const std::string>(RulesJson(Site.Heightmap ? &*Site.Heightmap : nullptr));
    Site.Port = Listener.Port();
  }

  // The worker's jobs hold connections, which must go while their event
  // loop is still there.
  ~TState() { Worker.Stop(); }
};

TViewServer::TViewServer(const TViewSetup& Setup) {
  KeepLargeBlocks();
  State = std::make_unique<TState>(Setup);
}

TViewServer::~TViewServer() = default;

int TViewServer::Port() const { return State->Listener.Port(); }

std::string TViewServer::Address() const {
  return "http://" + std::string(ViewLoopback) + ":" + std::to_string(Port()) + "/";
}

std::size_t TViewServer::Calls() const { return State->Calls.Calls; }

void TViewServer::Serve() {
  State->Listener.Run();
  State->Worker.Stop();
}

void TViewServer::Stop() { State->Listener.Stop(); }
