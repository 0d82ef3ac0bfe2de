// grelt view's bounds against a real server on 127.0.0.1: what one client
// may take in memory, workers and time, and what a page of another site may
// make it do. Every wait here is bounded; the bounds are generous, well
// above what the server needs.
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

#include "raw_client.h"
#include "view_server.h"

namespace view {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The largest answer there is: about 15 MB.
const char* const BigObj = "/api/mesh.obj?shape=torus&size=257&seed=1";

std::string Installed(const char* Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

using ViewLimits = ServerTest;

TEST_F(ViewLimits, SeveralRangesAreRefusedWithoutACopyAndOneIsServed) {
  const std::string Three = Installed("/usr/share/javascript/three/build/three.module.js");
  ASSERT_FALSE(Three.empty());
  std::string Many = "bytes=0-";
  for (int Range = 1; Range < 300; ++Range) Many += ",0-";
  for (const char* Target : {"/three/build/three.module.js", "/view.js", BigObj}) {
    SCOPED_TRACE(Target);
    TRawClient Raw(Port());
    ASSERT_TRUE(Raw.Send(std::string("GET ") + Target + " HTTP/1.1\r\n" + HostLine(Port()) + "Range: " + Many + "\r\n\r\n"));
    bool Closed = false;
    const std::string Answer = Raw.ReceiveAll(seconds(60), Closed);
    EXPECT_TRUE(Closed);
    EXPECT_EQ(Answer.rfind("HTTP/1.1 416", 0), 0u) << Answer.substr(0, 200);
    EXPECT_LT(Answer.size(), 2048u) << "several ranges were answered with copies";
  }
  EXPECT_EQ(Running->Server.Calls(), 0u) << "several ranges made the plug-in work";

  const auto One = Client()->Get("/three/build/three.module.js", {{"Range", "bytes=100-199"}});
  ASSERT_TRUE(One);
  EXPECT_EQ(One->Status, 206);
  EXPECT_EQ(One->Body, Three.substr(100, 100));
  const auto Tail = Client()->Get("/three/build/three.module.js", {{"Range", "bytes=-10"}});
  ASSERT_TRUE(Tail);
  EXPECT_EQ(Tail->Status, 206);
  EXPECT_EQ(Tail->Body, Three.substr(Three.size() - 10));
}

TEST_F(ViewLimits, ClientsThatNeverReadLeaveRoomAndDoNotHoldTheStop) {
  constexpr int Stallers = 8;
  std::vector<std::unique_ptr<TRawClient>> Stalled;
  for (int Count = 0; Count < Stallers; ++Count) {
    Stalled.push_back(std::make_unique<TRawClient>(Port(), 4096));
    ASSERT_TRUE(Stalled.back()->Send(std::string("GET ") + BigObj + " HTTP/1.1\r\n" + HostLine(Port()) + "\r\n"));
  }
  // Every one of them has had its mesh made and its answer begun, or was
  // refused because the answers already made reach their bound.
  int Begun = 0, Refused = 0;
  for (const auto& Client : Stalled) {
    const std::string First = Client->Status(seconds(300));
    Begun += First == "HTTP/1.1 200";
    Refused += First == "HTTP/1.1 503";
  }
  ASSERT_EQ(Begun + Refused, Stallers);
  EXPECT_GT(Begun, 0);
  EXPECT_EQ(Running->Server.Calls(), static_cast<std::size_t>(Begun));

  const auto Start = TClock::now();
  const auto Ninth = Get("/api/rules");
  const double Answered = SecondsSince(Start);
  ASSERT_TRUE(Ninth);
  EXPECT_EQ(Ninth->Status, 200);
  EXPECT_LT(Answered, 5.0) << "a ninth client waited behind eight that never read";

  const auto Stopping = TClock::now();
  Running.reset();  // stops the server and waits for Serve() to return
  EXPECT_LT(SecondsSince(Stopping), 5.0) << "the server did not stop while the clients were connected";
}

TEST_F(ViewLimits, AClientSendingAHeaderLineASecondIsCutOff) {
  TRawClient Raw(Port());
  ASSERT_TRUE(Raw.Send("GET /api/rules HTTP/1.1\r\n" + HostLine(Port())));
  const auto Start = TClock::now();
  bool Closed = false;
  for (int Line = 0; Line < 40 && !Closed; ++Line) {
    Raw.Receive(seconds(1), Closed);
    if (!Closed && !Raw.Send("X-Slow-" + std::to_string(Line) + ": y\r\n")) Closed = true;
  }
  EXPECT_TRUE(Closed);
  EXPECT_LT(SecondsSince(Start), 30.0);
}

TEST_F(ViewLimits, HeaderLinesWithoutEndAreCutOff) {
  TRawClient Raw(Port());
  ASSERT_TRUE(Raw.Send("GET /api/rules HTTP/1.1\r\n" + HostLine(Port())));
  const std::string Lines = [] {
    std::string Block;
    for (int Line = 0; Line < 64; ++Line) Block += "X-Filler: " + std::string(1000, 'y') + "\r\n";
    return Block;
  }();
  // At most 256 MiB, as fast as the server takes them.
  std::size_t Sent = 0;
  bool Closed = false;
  while (!Closed && Sent < (std::size_t(256) << 20)) {
    if (!Raw.Send(Lines)) break;
    Sent += Lines.size();
    Raw.Receive(milliseconds(0), Closed);
  }
  EXPECT_LT(Sent, std::size_t(256) << 20) << "the server read header lines without end";
}

// A page elsewhere can send requests to the server; the browser says so.
struct TSiteCase {
  const char* Header;
  const char* Value;  // with PORT for the server's port
  int Status;
};

const TSiteCase SiteCases[] = {
    {"Origin", "http://evil.example", 403},
    {"Origin", "http://127.0.0.1:1", 403},
    {"Origin", "null", 403},
    {"Origin", "http://127.0.0.1:PORT", 200},
    {"Origin", "http://localhost:PORT", 200},
    {"Sec-Fetch-Site", "cross-site", 403},
    {"Sec-Fetch-Site", "same-site", 403},
    {"Sec-Fetch-Site", "same-origin", 200},
    {"Sec-Fetch-Site", "none", 200},
};

TEST_F(ViewLimits, APageOfAnotherSiteCannotMakeItWork) {
  for (const TSiteCase& Case : SiteCases) {
    std::string Value = Case.Value;
    if (const std::size_t At = Value.find("PORT"); At != std::string::npos) Value.replace(At, 4, std::to_string(Port()));
    SCOPED_TRACE(std::string(Case.Header) + ": " + Value);
    const std::size_t CallsBefore = Running->Server.Calls();
    const auto Mesh = Client()->Get("/api/mesh?shape=sphere&size=9x5", {{Case.Header, Value}});
    ASSERT_TRUE(Mesh);
    EXPECT_EQ(Mesh->Status, Case.Status) << Mesh->Body;
    EXPECT_EQ(Running->Server.Calls() - CallsBefore, Case.Status == 200 ? 1u : 0u);
    const auto Rules = Client()->Get("/api/rules", {{Case.Header, Value}});
    ASSERT_TRUE(Rules);
    EXPECT_EQ(Rules->Status, Case.Status);
    // The page's own files are no secret.
    const auto Page = Client()->Get("/", {{Case.Header, Value}});
    ASSERT_TRUE(Page);
    EXPECT_EQ(Page->Status, 200);
  }
}

TEST_F(ViewLimits, ARefusedRequestEndsTheConnection) {
  const std::string Host = HostLine(Port());
  const std::string Good = "GET /api/mesh?shape=sphere&size=9x5 HTTP/1.1\r\n" + Host + "\r\n";
  const struct {
    const char* What;
    std::string Bytes;
    const char* Status;
  } Cases[] = {
      {"a bad value", "GET /api/mesh?shape=cube HTTP/1.1\r\n" + Host + "\r\n", "HTTP/1.1 400"},
      {"a malformed request line", "NONSENSE\r\n\r\n", "HTTP/1.1 400"},
      {"a foreign host", "GET /api/rules HTTP/1.1\r\nHost: evil.example\r\n\r\n", "HTTP/1.1 403"},
      {"a path not served", "GET /nothing HTTP/1.1\r\n" + Host + "\r\n", "HTTP/1.1 404"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const std::size_t CallsBefore = Running->Server.Calls();
    TRawClient Raw(Port());
    // A good request right behind the refused one is never answered.
    ASSERT_TRUE(Raw.Send(Case.Bytes + Good));
    bool Closed = false;
    const std::string Answers = Raw.ReceiveAll(seconds(30), Closed);
    EXPECT_TRUE(Closed);
    EXPECT_EQ(Answers.rfind(Case.Status, 0), 0u) << Answers.substr(0, 200);
    EXPECT_EQ(AnswerCount(Answers), 1) << Answers.substr(0, 400);
    EXPECT_NE(Answers.find("Connection: close"), std::string::npos);
    EXPECT_EQ(Running->Server.Calls(), CallsBefore);
  }
  // A good request keeps the connection for the next one.
  TRawClient Raw(Port());
  std::string Answers;
  bool Closed = false;
  for (int Request = 1; Request <= 2; ++Request) {
    ASSERT_TRUE(Raw.Send(Good));
    for (int Wait = 0; Wait < 300 && AnswerCount(Answers) < Request && !Closed; ++Wait)
      Answers += Raw.Receive(milliseconds(200), Closed);
  }
  EXPECT_EQ(AnswerCount(Answers), 2);
  EXPECT_FALSE(Closed);
}

TEST_F(ViewLimits, ClientsThatHungUpAreNotComputed) {
  constexpr int Leavers = 20;
  {
    std::vector<std::unique_ptr<TRawClient>> Left;
    for (int Count = 0; Count < Leavers; ++Count) {
      Left.push_back(std::make_unique<TRawClient>(Port()));
      ASSERT_TRUE(Left.back()->Send(std::string("GET ") + BigObj + " HTTP/1.1\r\n" + HostLine(Port()) + "\r\n"));
    }
  }  // all hang up at once
  // The server is idle again once a request of its own has its turn; the
  // calls it made for the leavers are at most the few under way by then.
  const auto After = Get("/api/mesh?shape=sphere&size=9x5");
  ASSERT_TRUE(After);
  EXPECT_EQ(After->Status, 200);
  std::size_t Calls = Running->Server.Calls();
  for (int Settle = 0; Settle < 50; ++Settle) {
    std::this_thread::sleep_for(milliseconds(100));
    if (Running->Server.Calls() == Calls) break;
    Calls = Running->Server.Calls();
  }
  EXPECT_LT(Calls, static_cast<std::size_t>(Leavers / 2)) << "requests of clients that had gone were computed";
}

// Requests sent together on one connection are answered each in turn, in
// the order sent, and the plug-in's answers among them are the ones asked.
TEST_F(ViewLimits, PipelinedRequestsAreAnsweredInOrder) {
  const std::string Host = HostLine(Port());
  const std::string MeshOne = "/api/mesh?shape=sphere&size=9x5&seed=1";
  const std::string MeshTwo = "/api/mesh?shape=tube&size=12x5&seed=2";
  const struct {
    std::string Target;
    std::string Extra;  // header lines
    const char* Status;
    const char* Type;
  } Requests[] = {
      {"/api/rules", "", "HTTP/1.1 200", "application/json"},
      {MeshOne, "", "HTTP/1.1 200", "application/octet-stream"},
      {"/view.js", "Range: bytes=10-19\r\n", "HTTP/1.1 206", "text/javascript; charset=utf-8"},
      {MeshTwo, "", "HTTP/1.1 200", "application/octet-stream"},
      {"/view.css", "", "HTTP/1.1 200", "text/css; charset=utf-8"},
  };
  std::string All;
  for (const auto& Request : Requests) All += "GET " + Request.Target + " HTTP/1.1\r\n" + Host + Request.Extra + "\r\n";
  TRawClient Raw(Port());
  ASSERT_TRUE(Raw.Send(All));  // one write: every request is in the server's first read
  // Each answer read whole by its length, one after the other.
  std::string Stream;
  bool Closed = false;
  const auto Next = [&](std::string& Head, std::string& Body) {
    for (int Wait = 0; Wait < 600 && !Closed && Stream.find("\r\n\r\n") == std::string::npos; ++Wait)
      Stream += Raw.Receive(milliseconds(100), Closed);
    const std::size_t End = Stream.find("\r\n\r\n");
    if (End == std::string::npos) return false;
    Head = Stream.substr(0, End + 4);
    const std::size_t At = Head.find("Content-Length: ");
    if (At == std::string::npos) return false;
    const std::size_t Length = std::stoul(Head.substr(At + 16));
    for (int Wait = 0; Wait < 600 && !Closed && Stream.size() < End + 4 + Length; ++Wait)
      Stream += Raw.Receive(milliseconds(100), Closed);
    if (Stream.size() < End + 4 + Length) return false;
    Body = Stream.substr(End + 4, Length);
    Stream.erase(0, End + 4 + Length);
    return true;
  };
  std::vector<std::string> Bodies;
  for (const auto& Request : Requests) {
    SCOPED_TRACE(Request.Target);
    std::string Head, Body;
    ASSERT_TRUE(Next(Head, Body)) << "no whole answer; so far: " << Stream.substr(0, 300);
    EXPECT_EQ(Head.rfind(Request.Status, 0), 0u) << Head;
    EXPECT_NE(Head.find(std::string("Content-Type: ") + Request.Type + "\r\n"), std::string::npos) << Head;
    Bodies.push_back(Body);
  }
  EXPECT_TRUE(Stream.empty());
  EXPECT_FALSE(Closed);
  EXPECT_EQ(Bodies[2], Get("/view.js")->Body.substr(10, 10));
  // The meshes, without their headers (which hold the call's time).
  const auto Arrays = [](const std::string& Body) {
    const TMeshAnswer Mesh = ParseMeshAnswer(Body);
    return Mesh.Whole ? Body.substr(4 + Mesh.Header.size()) : std::string("not whole");
  };
  EXPECT_EQ(Arrays(Bodies[1]), Arrays(Get(MeshOne)->Body));
  EXPECT_EQ(Arrays(Bodies[3]), Arrays(Get(MeshTwo)->Body));
}

// Clients that asked and left while the plug-in was busy with another: none
// of theirs is ever computed.
TEST_F(ViewLimits, AClientGoneBeforeItsTurnNeverReachesThePlugin) {
  TRawClient Busy(Port());
  ASSERT_TRUE(Busy.Send(std::string("GET ") + BigObj + " HTTP/1.1\r\n" + HostLine(Port()) + "\r\n"));
  for (int Wait = 0; Wait < 3000 && Running->Server.Calls() == 0; ++Wait) std::this_thread::sleep_for(milliseconds(1));
  ASSERT_EQ(Running->Server.Calls(), 1u);
  for (int Count = 0; Count < 20; ++Count) {
    TRawClient Leaver(Port());
    ASSERT_TRUE(Leaver.Send("GET /api/mesh.glb?shape=torus&size=257&seed=" + std::to_string(Count) + " HTTP/1.1\r\n" +
                            HostLine(Port()) + "\r\n"));
  }  // each hangs up at once
  bool Closed = false;
  Busy.ReceiveAll(seconds(1), Closed);  // the busy one is served meanwhile
  const auto After = Get("/api/mesh?shape=sphere&size=9x5");
  ASSERT_TRUE(After);
  EXPECT_EQ(After->Status, 200);
  EXPECT_EQ(Running->Server.Calls(), 2u) << "a client that had gone was computed";
}

// Bounds made small, to see each one end a connection in a short test.
template <int AnswerSeconds, int LifeSeconds, int CallRequests>
class ViewBoundsOf : public ServerTest {
 protected:
  TViewSetup Setup() const override {
    TViewSetup Short = TestSetup();
    Short.Limits.AnswerTime = seconds(AnswerSeconds);
    Short.Limits.LifeTime = seconds(LifeSeconds);
    Short.Limits.CallRequests = CallRequests;
    return Short;
  }
};
using ViewShortAnswers = ViewBoundsOf<2, 600, 24>;
using ViewShortLimits = ViewBoundsOf<30, 3, 0>;

TEST_F(ViewShortAnswers, ASlowReaderIsCutOffAtTheAnswersDeadline) {
  // About 15 MB: far more than the socket buffers hold, so the server is
  // still writing when the deadline comes.
  TRawClient Raw(Port());
  ASSERT_TRUE(Raw.Send(std::string("GET ") + BigObj + " HTTP/1.1\r\n" + HostLine(Port()) + "\r\n"));
  std::string Head;
  bool Closed = false;
  for (int Wait = 0; Wait < 1500 && !Closed && Head.find("\r\n\r\n") == std::string::npos; ++Wait)
    Head += Raw.Receive(milliseconds(200), Closed, 1);
  const std::size_t At = Head.find("Content-Length: ");
  ASSERT_NE(At, std::string::npos) << Head;
  const std::size_t Length = std::stoul(Head.substr(At + 16));
  // At most 640 kB/s: the whole answer would take over 20 s.
  const auto Start = TClock::now();
  std::size_t Received = 0;
  for (int Step = 0; Step < 1200 && !Closed; ++Step) {
    Received += Raw.Receive(milliseconds(100), Closed, 64 * 1024).size();
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_TRUE(Closed);
  EXPECT_LT(Received, Length) << "the whole answer was written to a slow reader";
  EXPECT_LT(SecondsSince(Start), 60.0);
}

TEST_F(ViewShortLimits, AConnectionsLifeIsCapped) {
  TRawClient Raw(Port());
  const auto Start = TClock::now();
  bool Closed = false;
  int Answers = 0;
  for (int Request = 0; Request < 200 && !Closed; ++Request) {
    if (!Raw.Send("GET /view.css HTTP/1.1\r\n" + HostLine(Port()) + "\r\n")) break;
    std::string Answer;
    while (!Closed && Answer.find("\r\n\r\n") == std::string::npos) Answer += Raw.Receive(seconds(5), Closed);
    Answers += AnswerCount(Answer);
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_TRUE(Closed || !Raw.Send("GET / HTTP/1.1\r\n\r\n"));
  EXPECT_GT(Answers, 1);
  EXPECT_LT(SecondsSince(Start), 20.0);
}

TEST_F(ViewShortLimits, MeshRequestsBeyondTheirShareAreTurnedAwayAtOnce) {
  const auto Mesh = Get("/api/mesh?shape=sphere&size=9x5");
  ASSERT_TRUE(Mesh);
  EXPECT_EQ(Mesh->Status, 503);
  EXPECT_EQ(Mesh->Header("Retry-After"), "1");
  EXPECT_EQ(Running->Server.Calls(), 0u);
  EXPECT_EQ(Get("/api/rules")->Status, 200);
}

}  // namespace
}  // namespace view
