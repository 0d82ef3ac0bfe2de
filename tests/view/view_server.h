// grelt view's server started inside the test on a free port, a client for
// it, and its mesh answers read back.
#pragma once

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_files.h"
#include "base/uHostError.h"
#include "http_client.h"
#include "view/uViewServer.h"

namespace view {

struct TRunningServer {
  TViewServer Server;
  std::thread Thread;

  explicit TRunningServer(const TViewSetup& Setup) : Server(Setup), Thread([this] { Server.Serve(); }) {}
  ~TRunningServer() {
    Server.Stop();
    Thread.join();
  }
};

inline TViewSetup TestSetup() {
  TViewSetup Setup;
  Setup.Port = 0;
  return Setup;
}

// Each test has its own server, with a TMPDIR of its own that must be empty
// once it stops (the server writes no file; the tools a test runs beside it
// leave theirs empty after each run).
class ServerTest : public cli::Tool {
 protected:
  std::unique_ptr<TRunningServer> Running;
  cli::fs::path ServerTempDir;

  // A suite with bounds of its own changes them here.
  virtual TViewSetup Setup() const { return TestSetup(); }

  void SetUp() override {
    cli::Tool::SetUp();
    ServerTempDir = Dir / "server-tmp";
    cli::fs::create_directory(ServerTempDir);
    setenv("TMPDIR", ServerTempDir.c_str(), 1);
    Running = std::make_unique<TRunningServer>(Setup());
  }

  void TearDown() override {
    Running.reset();
    EXPECT_TRUE(cli::fs::is_empty(ServerTempDir)) << "the server left files in TMPDIR";
    unsetenv("TMPDIR");
    cli::Tool::TearDown();
  }

  int Port() const { return Running->Server.Port(); }

  std::unique_ptr<THttpClient> Client() const { return std::make_unique<THttpClient>(Port()); }

  std::optional<THttpAnswer> Get(const std::string& Target) const { return Client()->Get(Target); }
};

// The server's answer to a settings change, split as host/view/uViewChange.h
// lays it out.
struct TMeshAnswer {
  std::string Header;               // JSON
  std::vector<float> Displacement;  // [vertices]
  bool Whole = false;               // every part present and nothing left over
};

// A grid's answer, split as host/view/uViewPageGrid.h lays it out.
struct TGridAnswer {
  std::string Header;  // JSON
  std::vector<double> Positions, Normals;
  std::vector<std::uint32_t> Corners;
  bool Whole = false;
};

template <typename T>
bool TakeArray(const std::string& Body, std::size_t& At, std::size_t Count, std::vector<T>& Into) {
  if (Body.size() < At || (Body.size() - At) / sizeof(T) < Count) return false;
  Into.resize(Count);
  if (Count != 0) std::memcpy(Into.data(), Body.data() + At, Count * sizeof(T));
  At += Count * sizeof(T);
  return true;
}

// The number after "Name": in the JSON header.
inline long long HeaderNumber(const std::string& Header, const std::string& Name) {
  const std::size_t At = Header.find("\"" + Name + "\":");
  return At == std::string::npos ? -1 : std::atoll(Header.c_str() + At + Name.size() + 3);
}

// The JSON head of an answer whose arrays start on a multiple of Multiple,
// and where they start; nothing when the head is not whole.
inline std::optional<std::pair<std::string, std::size_t>> AnswerHead(const std::string& Body, std::size_t Multiple) {
  std::uint32_t Length = 0;
  if (Body.size() < 4) return std::nullopt;
  std::memcpy(&Length, Body.data(), 4);
  if (Body.size() - 4 < Length || (4 + Length) % Multiple != 0) return std::nullopt;
  return std::pair{Body.substr(4, Length), std::size_t{4} + Length};
}

inline TMeshAnswer ParseMeshAnswer(const std::string& Body) {
  TMeshAnswer Answer;
  const auto Head = AnswerHead(Body, 4);
  if (!Head) return Answer;
  std::size_t At = Head->second;
  Answer.Header = Head->first;
  const long long Vertices = HeaderNumber(Answer.Header, "vertices");
  Answer.Whole = Vertices >= 0 && TakeArray(Body, At, static_cast<std::size_t>(Vertices), Answer.Displacement) &&
                 At == Body.size();
  return Answer;
}

inline TGridAnswer ParseGridAnswer(const std::string& Body) {
  TGridAnswer Answer;
  const auto Head = AnswerHead(Body, 8);
  if (!Head) return Answer;
  std::size_t At = Head->second;
  Answer.Header = Head->first;
  const long long Vertices = HeaderNumber(Answer.Header, "vertices");
  const long long Triangles = HeaderNumber(Answer.Header, "triangles");
  if (Vertices < 0 || Triangles < 0) return Answer;
  const auto V = static_cast<std::size_t>(Vertices), T = static_cast<std::size_t>(Triangles);
  Answer.Whole = TakeArray(Body, At, 3 * V, Answer.Positions) && TakeArray(Body, At, 3 * V, Answer.Normals) &&
                 TakeArray(Body, At, 3 * T, Answer.Corners) && At == Body.size();
  return Answer;
}

}  // namespace view
