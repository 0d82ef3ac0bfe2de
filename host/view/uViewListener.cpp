#include "uViewListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "uHostError.h"

namespace {

// How often a waiting thread looks at the stop flag.
constexpr int StopCheckMs = 100;
constexpr int Backlog = 16;

}  // namespace

int ListenOnLoopback(int Port) {
  std::string Where = "127.0.0.1";
  if (Port != 0) Where.append(":").append(std::to_string(Port));
  const int Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Listener < 0) RuntimeError("cannot listen on " + Where + ": " + std::strerror(errno));
  // SO_REUSEADDR only: a port that another server holds stays refused.
  const int On = 1;
  setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(static_cast<std::uint16_t>(Port));
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(Listener, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0 ||
      listen(Listener, Backlog) != 0) {
    const int Error = errno;
    close(Listener);
    RuntimeError("cannot listen on " + Where + ": " + std::strerror(Error) +
                 (Error == EADDRINUSE ? " (--port 0 picks a free port)" : ""));
  }
  return Listener;
}

int BoundPort(int Listener) {
  sockaddr_in Address{};
  socklen_t Length = sizeof Address;
  if (getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length) != 0) return 0;
  return ntohs(Address.sin_port);
}

void AcceptConnections(int Listener, const TListenerLimits& Limits, const std::atomic<bool>& Stopping,
                       const std::function<void(int Socket)>& Serve) {
  std::mutex Lock;
  std::condition_variable Work, Room;
  std::deque<int> Waiting;
  bool Closing = false;

  std::vector<std::thread> Workers;
  for (int Count = 0; Count < Limits.Workers; ++Count)
    Workers.emplace_back([&] {
      for (;;) {
        int Socket = -1;
        {
          std::unique_lock Guard(Lock);
          Work.wait(Guard, [&] { return !Waiting.empty() || Closing; });
          if (Closing) return;
          Socket = Waiting.front();
          Waiting.pop_front();
        }
        Room.notify_one();
        Serve(Socket);
      }
    });

  while (!Stopping) {
    {
      std::unique_lock Guard(Lock);
      if (!Room.wait_for(Guard, std::chrono::milliseconds(StopCheckMs),
                         [&] { return static_cast<int>(Waiting.size()) < Limits.MaxWaiting; }))
        continue;
    }
    pollfd Ready{Listener, POLLIN, 0};
    if (poll(&Ready, 1, StopCheckMs) <= 0) continue;
    const int Socket = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (Socket < 0) continue;  // the client gave up, or a transient shortage
    {
      std::lock_guard Guard(Lock);
      Waiting.push_back(Socket);
    }
    Work.notify_one();
  }

  {
    std::lock_guard Guard(Lock);
    Closing = true;
    for (int Socket : Waiting) close(Socket);
    Waiting.clear();
  }
  Work.notify_all();
  for (std::thread& Worker : Workers) Worker.join();
}
