// linux/tcp.h, not netinet/tcp.h: only the kernel's tcp_info has the byte
// count (and the two headers clash, so the HTTP library stays out of here).
#include "view/uViewSocket.h"

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace {

// Far above what the server ever has open; the search stops at the first hit.
constexpr long MaxDescriptors = 1 << 16;

}  // namespace

std::uint64_t BytesReceived(int Socket) {
  tcp_info Info{};
  socklen_t Length = sizeof Info;
  if (getsockopt(Socket, IPPROTO_TCP, TCP_INFO, &Info, &Length) != 0 ||
      Length < offsetof(tcp_info, tcpi_bytes_received) + sizeof Info.tcpi_bytes_received)
    return 0;
  return Info.tcpi_bytes_received;
}

bool PeerHungUp(int Socket) {
  pollfd Ready{Socket, POLLRDHUP, 0};
  return poll(&Ready, 1, 0) > 0 && (Ready.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// accept() hands out the lowest free descriptor, so the search from 0 meets
// the new connection after at most as many descriptors as are open.
int FindAccepted(int Port, const std::function<bool(ino_t)>& Known, ino_t& Inode) {
  const long Limit = std::min(sysconf(_SC_OPEN_MAX), MaxDescriptors);
  for (int Descriptor = 0; Descriptor < Limit; ++Descriptor) {
    struct stat Info {};
    if (fstat(Descriptor, &Info) != 0 || !S_ISSOCK(Info.st_mode) || Known(Info.st_ino)) continue;
    sockaddr_in Local{};
    socklen_t Length = sizeof Local;
    if (getsockname(Descriptor, reinterpret_cast<sockaddr*>(&Local), &Length) != 0 ||
        Local.sin_family != AF_INET || ntohs(Local.sin_port) != Port)
      continue;
    int Listening = 1;
    Length = sizeof Listening;
    if (getsockopt(Descriptor, SOL_SOCKET, SO_ACCEPTCONN, &Listening, &Length) != 0 || Listening) continue;
    Inode = Info.st_ino;
    return Descriptor;
  }
  return -1;
}
