// The preview's listening socket on 127.0.0.1 and its event loop: each
// connection accepted becomes a session (uViewSession.h), as long as the
// server can bound it. At the connection cap, or with no descriptor left,
// the listener waits a moment and leaves the connection in the kernel's
// backlog rather than take it.
#pragma once

#include <memory>

#include "view/uViewSession.h"

class TViewListener {
 public:
  // Binds 127.0.0.1:Port (0: any free port); a runtime HostError when the
  // port cannot be had.
  TViewListener(int Port, TSessionShared& Shared);
  ~TViewListener();
  TViewListener(const TViewListener&) = delete;
  TViewListener& operator=(const TViewListener&) = delete;

  // The port bound.
  int Port() const { return Bound; }

  // Accepts and serves on the calling thread until Stop, then closes the
  // listening socket; the sessions still open end with the listener.
  void Run();

  // From any thread, also before Run: every pending read and write is
  // abandoned at once, and Run returns.
  void Stop();

 private:
  net::io_context Io{1};
  tcp::acceptor Acceptor{Io};
  net::steady_timer Pause{Io};
  TSessionShared& Shared;
  int Bound = 0;
  const int Cap;  // sessions at once

  void Accept();
  void AcceptLater(std::chrono::milliseconds Wait);
};

// The most sessions a server may hold: Limits.Connections, and the
// descriptor limit less Limits.ReserveDescriptors; at least one.
int ConnectionCap(const TConnectionLimits& Limits);
