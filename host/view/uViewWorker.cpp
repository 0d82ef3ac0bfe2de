#include "view/uViewWorker.h"

#include <malloc.h>

TViewWorker::TViewWorker(int MaxJobs, std::chrono::milliseconds Quiet)
    : MaxJobs(MaxJobs), Quiet(Quiet), Thread([this] { Loop(); }) {}

TViewWorker::~TViewWorker() { Stop(); }

bool TViewWorker::TakePlaceInLine() {
  if (++Jobs <= MaxJobs) return true;
  --Jobs;
  return false;
}

void TViewWorker::GivePlaceBack() { --Jobs; }

void TViewWorker::Post(TJob Job) {
  {
    const std::lock_guard Hold(Lock);
    if (!Stopping) {
      Queue.push_back(std::move(Job));
      Job = nullptr;
    }
  }
  if (Job) {
    GivePlaceBack();
    return;  // dropped outside the lock: it may hold the last reference to a connection
  }
  Wake.notify_one();
}

void TViewWorker::Stop() {
  std::deque<TJob> Dropped;
  {
    const std::lock_guard Hold(Lock);
    Stopping = true;
    Dropped.swap(Queue);
  }
  Wake.notify_one();
  if (Thread.joinable()) Thread.join();
  Jobs -= static_cast<int>(Dropped.size());
}

void TViewWorker::Freed() {
  LastFreed = std::chrono::steady_clock::now().time_since_epoch().count();
  Dirty = true;
}

void TViewWorker::Loop() {
  std::unique_lock Hold(Lock);
  for (;;) {
    if (!Wake.wait_for(Hold, Quiet, [this] { return Stopping || !Queue.empty(); })) {
      // A burst is over, and its answers are read or given up: what it
      // freed goes back to the system, not kept for a burst that may never
      // come. Not sooner, so that a slider's calls keep their pages.
      const std::chrono::steady_clock::time_point Last{std::chrono::steady_clock::duration(LastFreed.load())};
      if (Dirty && std::chrono::steady_clock::now() - Last >= Quiet && Dirty.exchange(false)) malloc_trim(0);
      continue;
    }
    if (Stopping) return;
    TJob Job = std::move(Queue.front());
    Queue.pop_front();
    Hold.unlock();
    std::function<void()> Then;
    try {
      Then = Job();
    } catch (...) {
      // A job answers its own errors; one that could not even do that
      // (out of memory) leaves its connection to its deadline.
    }
    Job = nullptr;
    --Jobs;
    try {
      if (Then) Then();
    } catch (...) {
    }
    Then = nullptr;
    Freed();
    Hold.lock();
  }
}
