#include "view/uViewConnections.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "view/uViewSocket.h"

namespace {

using TClock = std::chrono::steady_clock;

// How often the watchdog looks at the connections and the stop flag.
constexpr auto Tick = std::chrono::milliseconds(50);

enum class TPhase {
  Waiting,    // accepted, not yet taken by a worker
  Reading,    // a request head is due
  Working,    // the request is in; its answer is being made
  Answering,  // the answer is being written
  Closing,    // refused: the end of stream is sent, the client may still read
};

struct TConnection {
  int Socket = -1;  // our duplicate: the number stays ours until the entry goes
  ino_t Inode = 0;
  TClock::time_point Opened = TClock::now();
  TPhase Phase = TPhase::Waiting;
  TClock::time_point Deadline = TClock::time_point::max();
  std::uint64_t BytesBefore = 0;  // received before the current request head
  bool Shut = false;
};

class TConnectionQueue;

// The connection the calling worker serves, and its queue.
thread_local TConnectionQueue* CurrentQueue = nullptr;
thread_local TConnection* Current = nullptr;

class TConnectionQueue final : public httplib::TaskQueue {
 public:
  TConnectionQueue(int Port, const TConnectionLimits& Limits, const std::atomic<bool>& Stopping,
                   std::function<void()> OnStopping)
      : Port(Port), Limits(Limits), Stopping(Stopping), OnStopping(std::move(OnStopping)) {
    for (int Count = 0; Count < Limits.Workers; ++Count) Workers.emplace_back([this] { Work(); });
    Watchdog = std::thread([this] { Watch(); });
  }

  ~TConnectionQueue() override { shutdown(); }

  // On the library's accept loop, right after accept().
  void enqueue(std::function<void()> Serve) override {
    std::shared_ptr<TConnection> Connection = Adopt();
    std::unique_lock Guard(Lock);
    while (static_cast<int>(Waiting.size()) >= Limits.MaxWaiting && !Stopping && !Closing)
      Room.wait_for(Guard, Tick);
    Waiting.push_back({std::move(Connection), std::move(Serve)});
    Ready.notify_one();
  }

  // The library's accept loop has ended: every waiting connection is still
  // run, as the library closes its socket there (it returns at once once
  // stopped).
  void shutdown() override {
    {
      std::lock_guard Guard(Lock);
      if (Closing) return;
      Closing = true;
    }
    Ready.notify_all();
    Room.notify_all();
    for (std::thread& Worker : Workers) Worker.join();
    Watchdog.join();
  }

  // The calls of ViewConnection, on a worker.
  template <typename TChange>
  void Change(TChange&& Apply) {
    std::lock_guard Guard(Lock);
    Apply(*Current);
  }
  const TConnectionLimits& Bounds() const { return Limits; }
  bool IsStopping() const { return Stopping; }

 private:
  struct TJob {
    std::shared_ptr<TConnection> Connection;  // null: the socket was not found
    std::function<void()> Serve;
  };

  const int Port;
  const TConnectionLimits Limits;
  const std::atomic<bool>& Stopping;
  const std::function<void()> OnStopping;

  std::mutex Lock;
  std::condition_variable Ready, Room;
  std::deque<TJob> Waiting;
  std::vector<std::shared_ptr<TConnection>> Live;
  bool Closing = false;
  std::vector<std::thread> Workers;
  std::thread Watchdog;

  // Finds the socket just accepted and keeps a duplicate of it.
  std::shared_ptr<TConnection> Adopt() {
    std::lock_guard Guard(Lock);
    ino_t Inode = 0;
    const int Accepted = FindAccepted(
        Port,
        [&](ino_t Candidate) {
          for (const auto& Known : Live)
            if (Known->Inode == Candidate) return true;
          return false;
        },
        Inode);
    if (Accepted < 0) return nullptr;
    const int Duplicate = fcntl(Accepted, F_DUPFD_CLOEXEC, 0);
    if (Duplicate < 0) return nullptr;
    auto Connection = std::make_shared<TConnection>();
    Connection->Socket = Duplicate;
    Connection->Inode = Inode;
    Live.push_back(Connection);
    return Connection;
  }

  void Release(const std::shared_ptr<TConnection>& Connection) {
    std::lock_guard Guard(Lock);
    std::erase(Live, Connection);
    close(Connection->Socket);
  }

  void Work() {
    for (;;) {
      TJob Job;
      {
        std::unique_lock Guard(Lock);
        Ready.wait(Guard, [&] { return !Waiting.empty() || Closing; });
        if (Waiting.empty()) return;
        Job = std::move(Waiting.front());
        Waiting.pop_front();
        if (Job.Connection) {
          TConnection& Connection = *Job.Connection;
          Connection.Phase = TPhase::Reading;
          Connection.Deadline = TClock::now() + Limits.RequestTime;
          // A client that hung up while it waited is not served: the library
          // finds the end of the stream before it reads anything.
          if (PeerHungUp(Connection.Socket)) ShutDown(Connection);
        }
      }
      Room.notify_one();
      CurrentQueue = this;
      Current = Job.Connection.get();
      Job.Serve();
      Current = nullptr;
      CurrentQueue = nullptr;
      if (Job.Connection) Release(Job.Connection);
    }
  }

  static void ShutDown(TConnection& Connection) {
    ::shutdown(Connection.Socket, SHUT_RDWR);
    Connection.Shut = true;
  }

  bool Overdue(const TConnection& Connection, TClock::time_point Now) const {
    if (Stopping || Now - Connection.Opened > Limits.LifeTime) return true;
    switch (Connection.Phase) {
      case TPhase::Reading:
        return Now > Connection.Deadline ||
               BytesReceived(Connection.Socket) - Connection.BytesBefore > Limits.RequestBytes;
      case TPhase::Answering:
      case TPhase::Closing: return Now > Connection.Deadline;
      case TPhase::Waiting:
      case TPhase::Working: return false;
    }
    return false;
  }

  void Watch() {
    for (;;) {
      {
        std::unique_lock Guard(Lock);
        if (Closing && Live.empty() && Waiting.empty()) return;
        const auto Now = TClock::now();
        for (const auto& Connection : Live)
          if (!Connection->Shut && Overdue(*Connection, Now)) ShutDown(*Connection);
      }
      if (Stopping) {
        OnStopping();
        Room.notify_all();
      }
      std::this_thread::sleep_for(Tick);
    }
  }
};

}  // namespace

httplib::TaskQueue* NewConnectionQueue(int ServerPort, const TConnectionLimits& Limits,
                                       const std::atomic<bool>& Stopping, std::function<void()> OnStopping) {
  return new TConnectionQueue(ServerPort, Limits, Stopping, std::move(OnStopping));
}

namespace ViewConnection {

bool RequestRead() {
  if (!Current) return true;
  bool Open = true;
  CurrentQueue->Change([&](TConnection& Connection) {
    if (Connection.Phase == TPhase::Closing || Connection.Shut) {
      Open = false;
    } else {
      Connection.Phase = TPhase::Working;
    }
  });
  return Open;
}

void Answering() {
  if (!Current) return;
  const auto Deadline = TClock::now() + CurrentQueue->Bounds().AnswerTime;
  CurrentQueue->Change([&](TConnection& Connection) {
    if (Connection.Phase == TPhase::Closing) return;
    Connection.Phase = TPhase::Answering;
    Connection.Deadline = Deadline;
  });
}

void Answered(bool Close) {
  if (!Current) return;
  const TConnectionLimits& Limits = CurrentQueue->Bounds();
  CurrentQueue->Change([&](TConnection& Connection) {
    if (Connection.Phase == TPhase::Closing) return;
    if (Close) {
      // The end of stream follows the answer; whatever the client sent
      // after the refused request is never answered.
      shutdown(Connection.Socket, SHUT_WR);
      Connection.Phase = TPhase::Closing;
      Connection.Deadline = TClock::now() + Limits.Linger;
    } else {
      Connection.Phase = TPhase::Reading;
      Connection.Deadline = TClock::now() + Limits.RequestTime;
      Connection.BytesBefore = BytesReceived(Connection.Socket);
    }
  });
}

bool ClientGone() {
  if (!Current) return false;
  bool Gone = CurrentQueue->IsStopping();
  CurrentQueue->Change([&](TConnection& Connection) { Gone = Gone || Connection.Shut || PeerHungUp(Connection.Socket); });
  return Gone;
}

}  // namespace ViewConnection
