/*
 * Wraps a connected socket as the HTTP library's blocking stream. Reads go through a 4096-byte
 * buffer and are bounded per request by a byte budget and a deadline, both set by NextRequest;
 * each write call gets its own deadline. Every wait is a poll in slices of at most 100 ms, so the
 * shared stop flag is seen while reading, while writes and the closing drain ignore it. The
 * destructor half-closes, drains what the client still sends, then closes.
 */
#include "uViewStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// How often a wait looks at the stop flag.
constexpr auto StopCheck = std::chrono::milliseconds(100);
// The drain before close ends after one second or 4 MiB dropped, whichever comes first, so a
// client that keeps sending cannot hold the socket open.
constexpr auto LingerTime = std::chrono::seconds(1);
constexpr std::size_t LingerBytes = 4 << 20;

void IpAndPort(const sockaddr_in& Address, std::string& Ip, int& Port) {
  char Text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &Address.sin_addr, Text, sizeof Text);
  Ip = Text;
  Port = ntohs(Address.sin_port);
}

}  // namespace

TConnectionStream::TConnectionStream(int Socket, const TStreamLimits& Limits, const std::atomic<bool>& Stopping)
    : Socket(Socket), Limits(Limits), Stopping(Stopping) {}

// A client may still be sending (a body we refused, say): closing with its
// bytes unread would reset the connection before it has read our answer, so
// the rest is read and dropped for a moment first.
TConnectionStream::~TConnectionStream() {
  // Closing the write side first ends the stream after the answer, so the client can read it while
  // its leftover bytes are drained here.
  shutdown(Socket, SHUT_WR);
  const auto Until = TClock::now() + LingerTime;
  std::size_t Dropped = 0;
  while (Dropped < LingerBytes && WaitFor(POLLIN, Until, false)) {
    const ssize_t Got = recv(Socket, Buffer, sizeof Buffer, 0);
    if (Got <= 0) break;
    Dropped += static_cast<std::size_t>(Got);
  }
  close(Socket);
}

bool TConnectionStream::WaitFor(short Events, TClock::time_point Until, bool EndOnStop) const {
  for (;;) {
    if (EndOnStop && Stopping) return false;
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Until - TClock::now());
    if (Left.count() <= 0) return false;
    pollfd Ready{Socket, Events, 0};
    // Each poll waits at most StopCheck, so 350 ms left becomes polls of 100, 100, 100 and 50 ms.
    const int Found = poll(&Ready, 1, static_cast<int>(std::min(Left, StopCheck).count()));
    // A hang-up or error counts as ready, so the recv or send that follows reports the failure
    // instead of the wait running out.
    if (Found > 0) return (Ready.revents & (Events | POLLHUP | POLLERR)) != 0;
    if (Found < 0 && errno != EINTR) return false;
  }
}

bool TConnectionStream::NextRequest() {
  // Bytes already buffered, such as a pipelined request, begin the next request without the idle
  // wait.
  if (Begin == End && !WaitFor(POLLIN, TClock::now() + Limits.IdleTime)) return false;
  Budget = Limits.RequestBytes;
  Deadline = TClock::now() + Limits.RequestTime;
  return true;
}

bool TConnectionStream::is_readable() const { return Begin < End || WaitFor(POLLIN, Deadline); }

bool TConnectionStream::is_writable() const {
  return WaitFor(POLLOUT, TClock::now() + Limits.WriteTime, false);
}

ssize_t TConnectionStream::read(char* Into, size_t Size) {
  if (Begin == End) {
    // The budget bounds the whole request: with 64 KiB, sixteen full 4096-byte reads use it up and
    // the next read fails.
    if (Budget == 0 || !WaitFor(POLLIN, Deadline)) return -1;
    const ssize_t Got = recv(Socket, Buffer, std::min(sizeof Buffer, Budget), 0);
    if (Got <= 0) return Got == 0 ? 0 : -1;
    Budget -= static_cast<std::size_t>(Got);
    Begin = 0;
    End = static_cast<std::size_t>(Got);
  }
  const std::size_t Count = std::min(Size, End - Begin);
  std::memcpy(Into, Buffer + Begin, Count);
  Begin += Count;
  return static_cast<ssize_t>(Count);
}

ssize_t TConnectionStream::write(const char* From, size_t Size) {
  const auto Until = TClock::now() + Limits.WriteTime;
  std::size_t Done = 0;
  while (Done < Size) {
    // The deadline is fixed once per call, so the whole chunk must go out within WriteTime, not
    // each send.
    if (!WaitFor(POLLOUT, Until, false)) return -1;
    const ssize_t Sent = send(Socket, From + Done, Size - Done, MSG_NOSIGNAL);
    if (Sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (Sent <= 0) return -1;
    Done += static_cast<std::size_t>(Sent);
  }
  return static_cast<ssize_t>(Done);
}

void TConnectionStream::get_remote_ip_and_port(std::string& Ip, int& Port) const {
  sockaddr_in Address{};
  socklen_t Length = sizeof Address;
  getpeername(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
  IpAndPort(Address, Ip, Port);
}

void TConnectionStream::get_local_ip_and_port(std::string& Ip, int& Port) const {
  sockaddr_in Address{};
  socklen_t Length = sizeof Address;
  getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
  IpAndPort(Address, Ip, Port);
}
