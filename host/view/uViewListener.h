// Connections on 127.0.0.1, each handed to one of a fixed number of worker
// threads; accepted connections waiting for a worker are bounded too, and
// while that line is full no further connection is accepted.
#pragma once

#include <atomic>
#include <functional>

struct TListenerLimits {
  int Workers = 8;     // connections served at once
  int MaxWaiting = 32; // accepted connections waiting for a worker
};

// Binds 127.0.0.1:Port (0: any free port). Throws a runtime HostError when it
// cannot. Returns the listening socket.
int ListenOnLoopback(int Port);

// The port a listening socket is bound to.
int BoundPort(int Listener);

// Accepts on Listener and runs Serve(socket) on a worker for each connection
// until Stopping is set; Serve owns the socket and closes it. Returns when
// every worker is done; connections still waiting are closed unanswered.
void AcceptConnections(int Listener, const TListenerLimits& Limits, const std::atomic<bool>& Stopping,
                       const std::function<void(int Socket)>& Serve);
