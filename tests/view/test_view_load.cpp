// grelt view under load, run as the user runs it (a child process): with
// few descriptors it keeps every connection it takes bounded and still
// serves a polite client; after a burst of large answers its memory
// returns, and clients that never read their answers cannot make it hold
// much. Every client is on 127.0.0.1, bounded in count and time.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "view_child.h"
#include "view_server.h"

namespace view {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

using ViewLoad = cli::Tool;

// 64 descriptors: 70 clients that never finish their request head, more
// than the server can hold. Those it takes are cut at the head's 10 s; the
// rest wait in the backlog until there is room, and are cut in turn; a
// polite client behind them all is served; the stop is prompt.
TEST_F(ViewLoad, WithFewDescriptorsEveryConnectionTakenIsBounded) {
  TViewChild View(GRELT_HOST_PATH, ChildEnvironment(TempDir), {}, 64);
  ASSERT_GT(View.Port, 0) << "grelt view did not start with 64 descriptors";
  const auto Start = TClock::now();
  std::vector<std::unique_ptr<TRawClient>> Slow;
  for (int Count = 0; Count < 70; ++Count) {
    Slow.push_back(std::make_unique<TRawClient>(View.Port));
    ASSERT_GE(Slow.back()->Socket, 0);
    // Sent into the kernel's buffers whether or not the server took it yet.
    ASSERT_TRUE(Slow.back()->Send("GET /api/rules HTTP/1.1\r\n" + HostLine(View.Port)));
  }
  THttpClient Polite(View.Port);
  const auto Answer = Polite.Get("/api/mesh?shape=sphere&size=17x9&seed=5");
  ASSERT_TRUE(Answer) << Polite.Error;
  EXPECT_EQ(Answer->Status, 200);
  EXPECT_TRUE(ParseMeshAnswer(Answer->Body).Whole);
  // Every slow client is cut: at its 10 s, or 10 s after it was taken.
  int Open = 0;
  for (const auto& Client : Slow) {
    bool Closed = false;
    while (!Closed && SecondsSince(Start) < 60) Client->Receive(milliseconds(200), Closed);
    Open += Closed ? 0 : 1;
  }
  EXPECT_EQ(Open, 0) << "connections were held past every bound";
  EXPECT_LT(SecondsSince(Start), 45.0);

  const auto Stopping = TClock::now();
  const int Status = View.Stop(SIGTERM, milliseconds(10'000));
  ASSERT_NE(Status, -1) << "SIGTERM did not stop it";
  EXPECT_LT(SecondsSince(Stopping), 1.0);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}

// Resident memory once the server has been idle for 2.5 s, and then until it
// is within Bound of Start, for up to 5 s more.
long IdleResidentKiB(const TViewChild& View, long Start, long Bound) {
  std::this_thread::sleep_for(milliseconds(2500));
  long Idle = View.ResidentKiB();
  for (int Wait = 0; Wait < 50 && Idle - Start > Bound; ++Wait) {
    std::this_thread::sleep_for(milliseconds(100));
    Idle = View.ResidentKiB();
  }
  return Idle;
}

// Under AddressSanitizer freed memory sits in its quarantine, not in the
// heap: there the figure says nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// 24 clients each fetch four GLBs of the largest grid; once they are done,
// the server's resident memory comes back within 150 MB of its start.
TEST_F(ViewLoad, MemoryReturnsAfterABurst) {
  if (Sanitized) GTEST_SKIP() << "resident memory means nothing under AddressSanitizer";
  TViewChild View(GRELT_HOST_PATH, ChildEnvironment(TempDir));
  ASSERT_GT(View.Port, 0);
  const long Start = View.ResidentKiB();
  ASSERT_GT(Start, 0);
  std::atomic<int> Good = 0;
  std::vector<std::thread> Clients;
  for (int Client = 0; Client < 24; ++Client)
    Clients.emplace_back([&, Client] {
      THttpClient Session(View.Port, seconds(120));
      for (int Request = 0; Request < 4; ++Request) {
        const auto Glb = Session.Get("/api/mesh.glb?shape=torus&size=257&seed=" + std::to_string(Client * 4 + Request));
        if (Glb && Glb->Status == 200 && Glb->Body.size() > (1u << 20)) ++Good;
      }
    });
  long Peak = 0;
  std::atomic<bool> Done = false;
  std::thread Watch([&] {
    while (!Done) {
      Peak = std::max(Peak, View.ResidentKiB());
      std::this_thread::sleep_for(milliseconds(50));
    }
  });
  for (std::thread& Thread : Clients) Thread.join();
  Done = true;
  Watch.join();
  EXPECT_EQ(Good, 24 * 4);
  // Idle again: the server hands the burst's memory back after a second
  // without a call.
  const long Idle = IdleResidentKiB(View, Start, 150 * 1024);
  EXPECT_LT(Idle - Start, 150 * 1024) << "start " << Start << " kB, peak " << Peak << " kB, idle " << Idle << " kB";
  RecordProperty("ResidentKiB", std::to_string(Start) + " start, " + std::to_string(Peak) + " peak, " +
                                    std::to_string(Idle) + " idle");
}

// After ordinary use, three rounds of 20 clients ask for the largest OBJ
// (about 15 MB each) and never read it, then hang up: while they wait, the
// answers held stay within their bound (the rest are refused with 503), and
// once they are gone the server is idle and hands its memory back, whatever
// its last request was.
TEST_F(ViewLoad, ClientsThatNeverReadCannotMakeItHoldMuch) {
  if (Sanitized) GTEST_SKIP() << "resident memory means nothing under AddressSanitizer";
  TViewChild View(GRELT_HOST_PATH, ChildEnvironment(TempDir));
  ASSERT_GT(View.Port, 0);
  const long Start = View.ResidentKiB();
  ASSERT_GT(Start, 0);
  THttpClient Polite(View.Port);
  for (const char* Target : {"/api/mesh.obj?shape=sphere&size=257", "/api/mesh.glb?shape=torus&size=129",
                             "/api/mesh?shape=tube&size=257", "/api/picture.png?shape=sheet&size=65"}) {
    const auto Answer = Polite.Get(Target);
    ASSERT_TRUE(Answer && Answer->Status == 200) << Target << ": " << Polite.Error;
  }
  long Held = 0;  // the most seen while the clients wait
  int Begun = 0, Busy = 0;
  for (int Round = 0; Round < 3; ++Round) {
    std::vector<std::unique_ptr<TRawClient>> Stalled;
    for (int Count = 0; Count < 20; ++Count) {
      Stalled.push_back(std::make_unique<TRawClient>(View.Port, 4096));
      ASSERT_TRUE(Stalled.back()->Send("GET /api/mesh.obj?shape=torus&size=257&seed=" +
                                       std::to_string(Round * 20 + Count) + " HTTP/1.1\r\n" + HostLine(View.Port) +
                                       "\r\n"));
    }
    // Each has its answer begun, or its refusal.
    for (const auto& Client : Stalled) {
      const std::string First = Client->Status(seconds(60));
      Begun += First == "HTTP/1.1 200";
      Busy += First == "HTTP/1.1 503";
    }
    for (int Sample = 0; Sample < 10; ++Sample) {
      Held = std::max(Held, View.ResidentKiB());
      std::this_thread::sleep_for(milliseconds(100));
    }
  }
  EXPECT_EQ(Begun + Busy, 60) << Begun << " answered, " << Busy << " refused";
  EXPECT_GT(Begun, 0);
  EXPECT_LT(Held - Start, 150 * 1024) << "start " << Start << " kB, held " << Held << " kB";
  // Every client gone: idle, with nothing asked since.
  const long Idle = IdleResidentKiB(View, Start, 100 * 1024);
  EXPECT_LT(Idle - Start, 100 * 1024) << "start " << Start << " kB, held " << Held << " kB, idle " << Idle << " kB";
  RecordProperty("ResidentKiB", std::to_string(Start) + " start, " + std::to_string(Held) + " held, " +
                                    std::to_string(Idle) + " idle");
}

}  // namespace
}  // namespace view
