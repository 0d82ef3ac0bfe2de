// A kept-alive HTTP/1.1 client on a bare socket for the view's benchmarks:
// one GET at a time, each answer read whole by its Content-Length.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "raw_client.h"

struct TViewClient {
  int Socket = -1;
  int Port = 0;
  std::string Pending;  // bytes read past the last answer's head
  std::string Body;     // the last answer's body; its storage is reused

  explicit TViewClient(int Port) : Port(Port) { Connect(); }
  ~TViewClient() {
    if (Socket >= 0) close(Socket);
  }
  TViewClient(const TViewClient&) = delete;
  TViewClient& operator=(const TViewClient&) = delete;

  // The body of a 200 answer to GET Target (in Body, until the next Get);
  // false for anything else. A connection the server closed (after its
  // 100th answer, say) is opened anew.
  bool Get(const std::string& Target) {
    const std::string Request =
        "GET " + Target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(Port) + "\r\n\r\n";
    if (Socket < 0 || send(Socket, Request.data(), Request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(Request.size()))
      return false;
    std::string Head = std::move(Pending);
    Pending.clear();
    std::size_t End;
    char Buffer[4096];
    while ((End = Head.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t Got = recv(Socket, Buffer, sizeof Buffer, 0);
      if (Got <= 0) return false;
      Head.append(Buffer, static_cast<std::size_t>(Got));
    }
    const std::size_t At = Head.find("Content-Length: ");
    if (At == std::string::npos || At > End) return false;
    const std::size_t Length = std::strtoull(Head.c_str() + At + 16, nullptr, 10);
    // The body straight into its storage: no copy of a large answer.
    Body.resize(Length);
    std::size_t Have = std::min(Length, Head.size() - (End + 4));
    Body.replace(0, Have, Head, End + 4, Have);
    Pending = Head.substr(End + 4 + Have);
    while (Have < Length) {
      const ssize_t Got = recv(Socket, Body.data() + Have, Length - Have, 0);
      if (Got <= 0) return false;
      Have += static_cast<std::size_t>(Got);
    }
    if (Head.find("Connection: close") < End) {
      close(Socket);
      Connect();
    }
    return Head.compare(0, 12, "HTTP/1.1 200") == 0;
  }

 private:
  void Connect() {
    Pending.clear();
    Socket = view::ConnectLoopback(Port);
  }
};

// The call's time that a mesh answer reports ("callMs" in its JSON head).
inline double CallMs(const std::string& Body) {
  const std::size_t At = Body.find("\"callMs\":");
  return At == std::string::npos || At > 4096 ? 0.0 : std::atof(Body.c_str() + At + 9);
}
