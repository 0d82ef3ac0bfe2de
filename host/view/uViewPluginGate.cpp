#include "view/uViewPluginGate.h"

#include <chrono>

TGateOutcome ThroughGate(TPluginGate& Gate, const std::function<bool()>& ClientGone,
                         const std::function<void()>& Call) {
  struct TPlace {
    std::atomic<int>& Count;
    ~TPlace() { --Count; }
  } Place{Gate.Requests};
  if (++Gate.Requests > Gate.MaxRequests) return TGateOutcome::Busy;
  // Waits its turn, but not for a client that has gone or a server that
  // stops: their answer would never be read.
  std::unique_lock Turn(Gate.Turn, std::defer_lock);
  while (!Turn.try_lock_for(std::chrono::milliseconds(100)))
    if (ClientGone()) break;
  if (!Turn.owns_lock() || ClientGone()) return TGateOutcome::Gone;
  ++Gate.Calls;
  Call();
  return TGateOutcome::Called;
}
