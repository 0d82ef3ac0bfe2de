// A client on a bare socket, for what an HTTP client library would never
// send: many ranges, slow header lines, answers never read. No test
// framework here: the view's benchmarks connect with it too.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace view {

// A socket connected to Port on 127.0.0.1, or -1. ReceiveBuffer > 0: a
// small window, so that an answer not read soon fills it.
inline int ConnectLoopback(int Port, int ReceiveBuffer = 0) {
  int Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Socket < 0) return -1;
  if (ReceiveBuffer > 0) setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(static_cast<std::uint16_t>(Port));
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0) {
    close(Socket);
    return -1;
  }
  return Socket;
}

struct TRawClient {
  int Socket = -1;

  explicit TRawClient(int Port, int ReceiveBuffer = 0) : Socket(ConnectLoopback(Port, ReceiveBuffer)) {}
  ~TRawClient() {
    if (Socket >= 0) close(Socket);
  }
  TRawClient(const TRawClient&) = delete;
  TRawClient& operator=(const TRawClient&) = delete;

  bool Send(const std::string& Bytes) const {
    return Socket >= 0 && send(Socket, Bytes.data(), Bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Bytes.size());
  }

  // Up to Most bytes, waiting at most Wait for the first; "" on a timeout,
  // and Closed set when the server has ended the connection.
  std::string Receive(std::chrono::milliseconds Wait, bool& Closed, std::size_t Most = 1 << 16) const {
    Closed = false;
    pollfd Ready{Socket, POLLIN, 0};
    if (poll(&Ready, 1, static_cast<int>(Wait.count())) <= 0) return {};
    std::string Bytes(Most, '\0');
    const ssize_t Got = recv(Socket, Bytes.data(), Most, MSG_DONTWAIT);
    if (Got <= 0) {
      Closed = Got == 0 || (errno != EAGAIN && errno != EINTR);
      return {};
    }
    Bytes.resize(static_cast<std::size_t>(Got));
    return Bytes;
  }

  // The start of the answer's status line, "HTTP/1.1 200", once it has come
  // (waiting up to Limit); less when the server closed or kept quiet.
  std::string Status(std::chrono::seconds Limit) const {
    std::string First;
    bool Closed = false;
    const auto Until = std::chrono::steady_clock::now() + Limit;
    while (First.size() < 12 && !Closed && std::chrono::steady_clock::now() < Until)
      First += Receive(std::chrono::milliseconds(200), Closed, 12 - First.size());
    return First;
  }

  // Everything until the server closes the connection, or until Limit.
  std::string ReceiveAll(std::chrono::seconds Limit, bool& Closed) const {
    std::string All;
    Closed = false;
    const auto Until = std::chrono::steady_clock::now() + Limit;
    while (!Closed && std::chrono::steady_clock::now() < Until)
      All += Receive(std::chrono::milliseconds(200), Closed);
    return All;
  }
};

using TClock = std::chrono::steady_clock;

inline double SecondsSince(TClock::time_point Start) {
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

inline std::string HostLine(int Port) { return "Host: 127.0.0.1:" + std::to_string(Port) + "\r\n"; }

// How many answers a stream of them holds.
inline int AnswerCount(const std::string& Bytes) {
  int Count = 0;
  for (std::size_t At = Bytes.find("HTTP/1.1 "); At != std::string::npos; At = Bytes.find("HTTP/1.1 ", At + 1)) ++Count;
  return Count;
}

}  // namespace view
