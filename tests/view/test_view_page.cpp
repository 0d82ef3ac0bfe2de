// grelt view's page in a real browser: the server runs here, and
// tests/browser/view_page.mjs drives Debian's headless Chromium against it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>

#include "view_server.h"

namespace view {
namespace {

// Far above what the page needs even under the sanitizers; only a hang
// reaches it.
constexpr auto Deadline = std::chrono::minutes(5);
constexpr int Skipped = 77;

// Runs node on the script; the exit code, or -1 when it had to be stopped.
int RunNode(const std::vector<std::string>& Arguments, const cli::fs::path& Out, const cli::fs::path& Err) {
  std::vector<std::string> Words = {"node"};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> Argv;
  for (std::string& Word : Words) Argv.push_back(Word.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&Actions, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t Child = 0;
  const int Spawned = posix_spawnp(&Child, "node", &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Spawned != 0) return -2;
  const auto Start = std::chrono::steady_clock::now();
  int Status = 0;
  while (waitpid(Child, &Status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - Start > Deadline) {
      // Puppeteer closes the browser on SIGTERM; SIGKILL if even that hangs.
      kill(Child, SIGTERM);
      std::this_thread::sleep_for(std::chrono::seconds(10));
      if (waitpid(Child, &Status, WNOHANG) == 0) {
        kill(Child, SIGKILL);
        waitpid(Child, &Status, 0);
      }
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

using ViewPage = ServerTest;

TEST_F(ViewPage, DrawsAndRedrawsInHeadlessChromium) {
  const cli::fs::path Script = cli::fs::path(GRELT_SOURCE_DIR) / "tests" / "browser" / "view_page.mjs";
  // Beside the build's binaries, where docs/view-page.png is taken from.
  const cli::fs::path Screenshot = cli::fs::path(GRELT_HOST_PATH).parent_path().parent_path() / "view-page.png";
  const std::string Address = Running->Server.Address();
  const int Code = RunNode({Script.string(), Address, Screenshot.string()}, Dir / "node.out", Dir / "node.err");
  const std::string Out = cli::ReadFile(Dir / "node.out"), Err = cli::ReadFile(Dir / "node.err");
  if (Code == Skipped) GTEST_SKIP() << Out;
  ASSERT_NE(Code, -2) << "cannot run node (Debian package nodejs)";
  ASSERT_NE(Code, -1) << "the browser test hung and was stopped\n" << Out << Err;
  ASSERT_EQ(Code, 0) << Out << Err;
  EXPECT_TRUE(cli::fs::file_size(Screenshot) > 0);
}

}  // namespace
}  // namespace view
