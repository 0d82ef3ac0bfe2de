// The preview's listening socket on 127.0.0.1 and its event loop: each
// connection accepted becomes a session (uViewSession.h), as long as the
// server can bound it. At the connection cap, or with no descriptor left,
// the listener waits a moment and leaves the connection in the kernel's
// backlog rather than take it.
#pragma once

#include <memory>

#include "view/uViewSession.h"

struct TViewListener {
  // Binds 127.0.0.1:Port (0: any free port); a runtime HostError when the
  // port cannot be had.
  TViewListener(int Port, TSessionShared& Shared);
  ~TViewListener();

  net::io_context Io{1};
  tcp::acceptor Acceptor{Io};
  net::steady_timer Pause{Io};
  TSessionShared& Shared;
  int Port = 0;
  int Cap = 0;  // sessions at once
};

// Accepts and serves on the calling thread until Io is stopped.
void RunListener(TViewListener& Listener);

// The most sessions a server may hold: Limits.Connections, and the
// descriptor limit less Limits.ReserveDescriptors; at least one.
int ConnectionCap(const TConnectionLimits& Limits);
