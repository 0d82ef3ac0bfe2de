#include "view/uViewHelpers.h"

#include <algorithm>

namespace {

// Beyond four threads a 257 x 257 answer gains little, and the machine is
// shared with the browser that draws it.
constexpr int MostHelpers = 3;

}  // namespace

int ViewHelperCount() {
  const int Cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(Cores - 1, 0, MostHelpers);
}

TViewHelpers::TViewHelpers(int Count) {
  for (int At = 0; At < Count; ++At) Threads.emplace_back([this] { Loop(); });
}

TViewHelpers::~TViewHelpers() {
  {
    const std::lock_guard Hold(Lock);
    Stopping = true;
  }
  Wake.notify_all();
  for (std::thread& Thread : Threads) Thread.join();
}

void TViewHelpers::TakeParts(const std::function<void(int)>& Part, int Count) {
  std::unique_lock Hold(Lock);
  while (Next < Count) {
    const int Mine = Next++;
    Hold.unlock();
    Part(Mine);
    Hold.lock();
    if (--Left == 0) Done.notify_all();
  }
}

void TViewHelpers::Run(int Count, const std::function<void(int)>& Part) {
  if (Threads.empty() || Count <= 1) {
    for (int At = 0; At < Count; ++At) Part(At);
    return;
  }
  {
    std::unique_lock Hold(Lock);
    // A helper that woke too late for the last round may still be in it.
    Done.wait(Hold, [this] { return Inside == 0; });
    Work = &Part;
    Parts = Count;
    Next = 0;
    Left = Count;
    ++Round;
  }
  Wake.notify_all();
  TakeParts(Part, Count);
  std::unique_lock Hold(Lock);
  Done.wait(Hold, [this] { return Left == 0; });
  Work = nullptr;
}

void TViewHelpers::Loop() {
  unsigned Seen = 0;
  std::unique_lock Hold(Lock);
  for (;;) {
    Wake.wait(Hold, [&] { return Stopping || Round != Seen; });
    if (Stopping) return;
    Seen = Round;
    if (Work == nullptr || Next >= Parts) continue;
    const std::function<void(int)>& Part = *Work;
    const int Count = Parts;
    ++Inside;
    Hold.unlock();
    TakeParts(Part, Count);
    Hold.lock();
    --Inside;
    Done.notify_all();
  }
}
