#include "view/uViewListener.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/uHostError.h"
#include "view/uViewSitePolicy.h"

using std::chrono::milliseconds;

// The connection waits in the backlog, where the kernel holds it at no cost
// to anyone, until there is room for a session that can be bounded.
void TViewListener::AcceptLater(milliseconds Wait) {
  Pause.expires_after(Wait);
  Pause.async_wait([this](beast::error_code Error) {
    if (!Error) Accept();
  });
}

void TViewListener::Accept() {
  if (Shared.Open >= Cap) return AcceptLater(milliseconds(50));
  Acceptor.async_accept([this](beast::error_code Error, tcp::socket Socket) {
    if (!Acceptor.is_open()) return;
    // No descriptor, no buffer: retrying at once would spin, as the
    // connection stays in the backlog and the socket stays readable.
    if (Error) return AcceptLater(milliseconds(100));
    // An answer's last piece goes out at once, not after the client's
    // acknowledgement of the piece before it.
    beast::error_code Ignored;
    Socket.set_option(tcp::no_delay(true), Ignored);
    StartSession(std::move(Socket), Shared);
    Accept();
  });
}

int ConnectionCap(const TConnectionLimits& Limits) {
  rlimit Files{};
  long Soft = 1 << 16;
  if (getrlimit(RLIMIT_NOFILE, &Files) == 0 && Files.rlim_cur != RLIM_INFINITY)
    Soft = static_cast<long>(std::min<rlim_t>(Files.rlim_cur, Soft));
  return static_cast<int>(std::max<long>(1, std::min<long>(Limits.Connections, Soft - Limits.ReserveDescriptors)));
}

TViewListener::TViewListener(int Wanted, TSessionShared& Shared) : Shared(Shared), Cap(ConnectionCap(Shared.Limits)) {
  const tcp::endpoint Where(net::ip::make_address(ViewLoopback), static_cast<unsigned short>(Wanted));
  beast::error_code Error;
  Acceptor.open(Where.protocol(), Error);
  // SO_REUSEADDR only: a port another server holds stays refused.
  if (!Error) Acceptor.set_option(tcp::acceptor::reuse_address(true), Error);
  if (!Error) Acceptor.bind(Where, Error);
  if (!Error) Acceptor.listen(net::socket_base::max_listen_connections, Error);
  if (Error) {
    std::string Place = ViewLoopback;
    if (Wanted != 0) Place += ":" + std::to_string(Wanted);
    RuntimeError("cannot listen on " + Place + ": " + std::strerror(Error.value()) +
                 (Error == net::error::address_in_use ? " (--port 0 picks a free port)" : ""));
  }
  Bound = Acceptor.local_endpoint().port();
}

TViewListener::~TViewListener() = default;

void TViewListener::Run() {
  Accept();
  Io.run();
  beast::error_code Ignored;
  Acceptor.close(Ignored);
}

void TViewListener::Stop() { Io.stop(); }
