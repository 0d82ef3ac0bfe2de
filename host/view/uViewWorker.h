// The calls' own thread: a job's call keeps its working state between jobs
// (the grids, the result, the answer's storage), so its jobs run here one at a time, in the order they came, and only so many
// may wait or run at once. Once neither a job has run nor an answer been let
// go for a while, the heap's free pages go back to the system.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct TViewWorker {
  // At most MaxJobs in line at once; memory is handed back after Quiet
  // without a job or a Freed.
  TViewWorker(int MaxJobs, std::chrono::milliseconds Quiet);
  ~TViewWorker();  // Stop()
  TViewWorker(const TViewWorker&) = delete;
  TViewWorker& operator=(const TViewWorker&) = delete;

  // A place in the line, or false when MaxJobs wait or run already. Every
  // place taken is given back by Post's job returning, or by GivePlaceBack.
  bool TakePlaceInLine();
  void GivePlaceBack();

  // Runs Job on the worker's thread after those before it, gives its place
  // back, then runs what Job returned (the answer's way back to its client:
  // a client that has its answer may ask again at once, and finds the place
  // free). Dropped (never run) once Stop has begun.
  using TJob = std::function<std::function<void()>()>;
  void Post(TJob Job);

  // The job under way finishes, the rest are dropped; returns once the
  // thread has ended. From any thread but the worker's; more than once is
  // fine.
  void Stop();

  // From any thread: memory was let go outside a job (an answer written, or
  // given up with its connection), to be handed back once all is quiet.
  void Freed();

  const int MaxJobs;
  const std::chrono::milliseconds Quiet;

 private:
  void Loop();

  std::atomic<int> Jobs = 0;  // in line: waiting or running
  // Since memory was last handed back: something was freed, and when last.
  std::atomic<bool> Dirty = false;
  std::atomic<std::chrono::steady_clock::rep> LastFreed = 0;
  std::mutex Lock;
  std::condition_variable Wake;
  std::deque<TJob> Queue;
  bool Stopping = false;
  std::thread Thread;
};
