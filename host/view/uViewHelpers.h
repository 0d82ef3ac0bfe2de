// A few threads beside the calls' worker that share out the loops of a
// mesh answer. They wait, asleep, between answers; a loop's parts go to
// whichever thread is free first, the caller's own included, so a helper
// that the machine keeps busy elsewhere holds nothing up for long.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct TViewHelpers {
  explicit TViewHelpers(int Threads);  // 0: the caller does every part itself
  ~TViewHelpers();
  TViewHelpers(const TViewHelpers&) = delete;
  TViewHelpers& operator=(const TViewHelpers&) = delete;

  // Part(0) to Part(Parts - 1), each once, on the helpers and the calling
  // thread; returns when all are done. Part must not throw. One caller at
  // a time.
  void Run(int Parts, const std::function<void(int)>& Part);

 private:
  void Loop();
  // Takes parts until there are none left.
  void TakeParts(const std::function<void(int)>& Part, int Parts);

  std::mutex Lock;
  std::condition_variable Wake;  // a round begins, or the helpers stop
  std::condition_variable Done;  // a helper has left its round
  const std::function<void(int)>* Work = nullptr;
  int Parts = 0;
  int Next = 0;      // the next part to take (under Lock)
  int Left = 0;      // parts not yet finished
  int Inside = 0;    // helpers in a round
  unsigned Round = 0;
  bool Stopping = false;
  std::vector<std::thread> Threads;
};

// Helpers for the view: a few, and fewer on a small machine.
int ViewHelperCount();
