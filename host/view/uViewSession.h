// One connection of the preview, served by a session that owns its socket:
// every bound of uViewLimits.h is a deadline of the session's own stream or
// a limit of its parser, so nothing outside it has to watch.
#pragma once

#include <atomic>

#include "view/uViewAnswerBytes.h"
#include "view/uViewAsio.h"
#include "view/uViewCalls.h"
#include "view/uViewLimits.h"
#include "view/uViewRoutes.h"
#include "view/uViewWorker.h"

// What every session of a server shares.
struct TSessionShared {
  const TViewSite& Site;
  TViewWorker& Worker;
  TViewCalls& Calls;
  const TConnectionLimits Limits;
  std::atomic<int> Open = 0;  // sessions alive
  // The jobs' answers not yet read, bounded by Limits.AnswerBytes; each one
  // let go tells the worker, which hands the memory back once all is quiet.
  TAnswerBytes Answers{Limits.AnswerBytes, [&Worker = Worker] { Worker.Freed(); }};
};

// Serves an accepted connection until it ends: requests read one after the
// other (pipelined ones in order), each answered before the next is parsed.
// Runs on the thread that runs the socket's io_context.
void StartSession(tcp::socket Socket, TSessionShared& Shared);
