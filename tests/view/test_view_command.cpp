// grelt view as the user runs it: it prints the address, serves, and on
// Ctrl-C stops cleanly with every temporary file gone.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "formats/png_fixtures.h"
#include "raw_client.h"
#include "view_child.h"
#include "view_server.h"

namespace view {
namespace {

using ViewCommandTest = cli::Tool;

// grelt view on a free port, its stdout on Pipe; the port, or 0.
int StartView(const cli::fs::path& TempDir, pid_t& Child, int& Pipe) {
  TViewChild View(GRELT_HOST_PATH, ChildEnvironment(TempDir));
  Child = View.Child;
  Pipe = View.Pipe;
  View.Child = 0;  // handed over: the test stops it
  View.Pipe = -1;
  return View.Port;
}

TEST_F(ViewCommandTest, ServesUntilCtrlCAndLeavesNothingBehind) {
  for (const int Signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(Signal));
    pid_t Child = 0;
    int Pipe = -1;
    const int Port = StartView(TempDir, Child, Pipe);
    ASSERT_GT(Port, 0);

    THttpClient Client(Port);
    for (const char* Shape : {"sphere", "torus", "sheet", "tube"}) {
      const auto Answer = Client.Get(std::string("/api/mesh?shape=") + Shape + "&size=17x9&seed=3");
      ASSERT_TRUE(Answer);
      EXPECT_EQ(Answer->Status, 200);
    }

    kill(Child, Signal);
    int Status = 0;
    waitpid(Child, &Status, 0);
    std::string Rest;
    char Buffer[256];
    for (ssize_t Got; (Got = read(Pipe, Buffer, sizeof Buffer)) > 0;) Rest.append(Buffer, Got);
    close(Pipe);
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_EQ(Rest, "grelt view: stopped\n");
    EXPECT_TRUE(cli::fs::is_empty(TempDir));
  }
}

TEST_F(ViewCommandTest, CtrlCStopsItWhileClientsThatNeverReadAreConnected) {
  pid_t Child = 0;
  int Pipe = -1;
  const int Port = StartView(TempDir, Child, Pipe);
  ASSERT_GT(Port, 0);
  // Eight clients ask for about 15 MB each and never read it; each has its
  // answer begun once a byte of it has come.
  std::vector<std::unique_ptr<TRawClient>> Stalled;
  for (int Count = 0; Count < 8; ++Count) {
    Stalled.push_back(std::make_unique<TRawClient>(Port, 4096));
    ASSERT_TRUE(Stalled.back()->Send("GET /api/mesh.obj?shape=torus&size=257 HTTP/1.1\r\n" + HostLine(Port) + "\r\n"));
  }
  for (const auto& Client : Stalled) {
    bool Closed = false, Begun = false;
    for (int Wait = 0; Wait < 1500 && !Begun && !Closed; ++Wait)
      Begun = !Client->Receive(std::chrono::milliseconds(200), Closed, 1).empty();
    ASSERT_TRUE(Begun);
  }
  const auto Start = std::chrono::steady_clock::now();
  kill(Child, SIGINT);
  int Status = 0;
  bool Ended = false;
  for (int Wait = 0; Wait < 600 && !Ended; ++Wait) {
    Ended = waitpid(Child, &Status, WNOHANG) == Child;
    if (!Ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  if (!Ended) {
    kill(Child, SIGKILL);
    waitpid(Child, &Status, 0);
  }
  close(Pipe);
  ASSERT_TRUE(Ended) << "Ctrl-C did not stop the server within a minute";
  EXPECT_LT(Seconds, 5.0);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_TRUE(cli::fs::is_empty(TempDir));
}

TEST_F(ViewCommandTest, BadPortIsAUsageErrorAndATakenPortARuntimeError) {
  const cli::TRun Bad = Run({"view", "--port", "65536"});
  EXPECT_EQ(Bad.ExitCode, 2);
  EXPECT_EQ(Bad.Err, "grelt: --port wants a port number from 0 to 65535 (0: any free port), not '65536'\n");

  TRunningServer Holder(TestSetup());
  const std::string Port = std::to_string(Holder.Server.Port());
  const cli::TRun Taken = Run({"view", "--port", Port});
  EXPECT_EQ(Taken.ExitCode, 1);
  EXPECT_EQ(Taken.Err.rfind("grelt: cannot listen on 127.0.0.1:" + Port + ": Address already in use", 0), 0u)
      << Taken.Err;
}

// A heightmap the preview cannot show is refused at start, in the words and
// with the exit code of grelt apply heightmap for the same file.
TEST_F(ViewCommandTest, ABadHeightmapIsRefusedAsGreltApplyRefusesIt) {
  cli::WriteFile(Dir / "text.png", "not a picture\n");
  // More pixels than a grid holds, with no --size to resample them.
  ASSERT_TRUE(formats::WriteGreyPng((Dir / "wide.png").string(), 300, 2, std::vector<std::uint16_t>(600, 7), false));
  for (const char* Name : {"missing.png", "text.png", "wide.png"}) {
    SCOPED_TRACE(Name);
    const std::string Path = (Dir / Name).string();
    const cli::TRun Apply = Run({"apply", "heightmap", Path});
    // A heightmap grelt apply takes would start a server that never ends.
    if (Apply.ExitCode == 0) {
      ADD_FAILURE() << "grelt apply takes it";
      continue;
    }
    const cli::TRun View = Run({"view", "--heightmap", Path, "--port", "0"});
    EXPECT_NE(View.ExitCode, 0);
    EXPECT_EQ(View.ExitCode, Apply.ExitCode);
    EXPECT_EQ(View.Err, Apply.Err);
    EXPECT_EQ(View.Out, "");
  }
}

// A picture larger than a grid holds is previewed with --size, as grelt
// apply heightmap takes it: the same grid, the same files.
TEST_F(ViewCommandTest, AHeightmapTakesSizeAsGreltApplyDoes) {
  // The size is the heightmap's: a shape's is set in the page.
  const cli::TRun Alone = Run({"view", "--size", "257"});
  EXPECT_EQ(Alone.ExitCode, 2);
  EXPECT_EQ(Alone.Err, "grelt: --size applies to --heightmap only; the page sets the size of a shape\n");

  std::vector<std::uint16_t> Levels;
  for (int I = 0; I < 300 * 90; ++I) Levels.push_back(static_cast<std::uint16_t>((I * 7) % 256));
  const std::string Path = (Dir / "wide.png").string();
  ASSERT_TRUE(formats::WriteGreyPng(Path, 300, 90, Levels, false));
  const cli::TRun Apply = Run({"apply", "heightmap", Path, "--size", "257", "--seed", "3", "--obj", Dir / "apply.obj"});
  ASSERT_EQ(Apply.ExitCode, 0) << Apply.Err;

  TViewChild View(GRELT_HOST_PATH, ChildEnvironment(TempDir), {"--heightmap", Path, "--size", "257"});
  ASSERT_GT(View.Port, 0);
  THttpClient Client(View.Port);
  const auto Rules = Client.Get("/api/rules");
  ASSERT_TRUE(Rules) << Client.Error;
  EXPECT_NE(Rules->Body.find("\"numU\":257,\"numV\":77"), std::string::npos) << Rules->Body;
  const auto Obj = Client.Get("/api/mesh.obj?shape=heightmap&size=257x77&seed=3");
  ASSERT_TRUE(Obj) << Client.Error;
  EXPECT_EQ(Obj->Status, 200) << Obj->Body.substr(0, 200);
  EXPECT_TRUE(Obj->Body == cli::ReadFile(Dir / "apply.obj")) << "the download is not grelt apply's file";
}

}  // namespace
}  // namespace view
