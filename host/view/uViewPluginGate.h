// The way to the plug-in from the preview's requests: it keeps its working
// state in the library, so calls run one at a time, and only so many requests
// may wait for it or hold it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>

struct TPluginGate {
  int MaxRequests = 24;  // waiting or holding the plug-in at once
  std::timed_mutex Turn;
  std::atomic<int> Requests = 0;
  std::atomic<std::size_t> Calls = 0;  // made so far
};

enum class TGateOutcome {
  Called,  // Call ran, alone
  Busy,    // MaxRequests were there already: nothing ran
  Gone,    // ClientGone turned true while it waited: nothing ran
};

// Runs Call once the gate is free, unless the line is full or the client
// stops waiting (ClientGone is asked every 100 ms while it waits, and once
// more before the call).
TGateOutcome ThroughGate(TPluginGate& Gate, const std::function<bool()>& ClientGone,
                         const std::function<void()>& Call);
