// grelt view as the user runs it: it prints the address, serves, and on
// Ctrl-C stops cleanly with every temporary file gone.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "view_server.h"

namespace view {
namespace {

using ViewCommandTest = cli::Tool;

// Reads the child's stdout until a whole line has come, or a deadline.
std::string FirstLine(int Pipe) {
  std::string Text;
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < Until) {
    pollfd Ready{Pipe, POLLIN, 0};
    if (poll(&Ready, 1, 200) <= 0) continue;
    char Buffer[256];
    const ssize_t Got = read(Pipe, Buffer, sizeof Buffer);
    if (Got <= 0) break;
    Text.append(Buffer, static_cast<std::size_t>(Got));
  }
  return Text;
}

TEST_F(ViewCommandTest, ServesUntilCtrlCAndLeavesNothingBehind) {
  for (const int Signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(Signal));
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    std::vector<std::string> Words = {GRELT_HOST_PATH, "view", "--port", "0"};
    std::vector<char*> Argv;
    for (std::string& Word : Words) Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    const std::string TmpDir = "TMPDIR=" + TempDir.string();
    std::vector<char*> Envp = {const_cast<char*>(TmpDir.c_str()), nullptr};
    pid_t Child = 0;
    ASSERT_EQ(posix_spawn(&Child, GRELT_HOST_PATH, &Actions, nullptr, Argv.data(), Envp.data()), 0);
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);

    const std::string Line = FirstLine(Pipe[0]);
    const std::size_t At = Line.find("http://127.0.0.1:");
    ASSERT_NE(At, std::string::npos) << Line;
    const int Port = std::atoi(Line.c_str() + At + 17);
    ASSERT_GT(Port, 0) << Line;

    httplib::Client Client("127.0.0.1", Port);
    Client.set_read_timeout(60);
    for (const char* Shape : {"sphere", "torus", "sheet", "tube"}) {
      const auto Answer = Client.Get(std::string("/api/mesh?shape=") + Shape + "&size=17x9&seed=3");
      ASSERT_TRUE(Answer);
      EXPECT_EQ(Answer->status, 200);
    }

    kill(Child, Signal);
    int Status = 0;
    waitpid(Child, &Status, 0);
    std::string Rest;
    char Buffer[256];
    for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Rest.append(Buffer, Got);
    close(Pipe[0]);
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_EQ(Rest, "grelt view: stopped\n");
    EXPECT_TRUE(cli::fs::is_empty(TempDir));
  }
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

}  // namespace
}  // namespace view
