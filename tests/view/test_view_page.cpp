// grelt view's page in a real browser: the server runs here, and
// tests/browser/view_page.mjs drives Debian's headless Chromium against it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <iostream>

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

cli::fs::path BrowserScript(const char* Name) { return cli::fs::path(GRELT_SOURCE_DIR) / "tests" / "browser" / Name; }

// Runs a browser script; a failure or a hang fails the test, exit 77 skips it.
void RunBrowserTest(const std::vector<std::string>& Arguments, const cli::fs::path& Dir) {
  const int Code = RunNode(Arguments, Dir / "node.out", Dir / "node.err");
  const std::string Out = cli::ReadFile(Dir / "node.out"), Err = cli::ReadFile(Dir / "node.err");
  if (Code == Skipped) GTEST_SKIP() << Out;
  ASSERT_NE(Code, -2) << "cannot run node (Debian package nodejs)";
  ASSERT_NE(Code, -1) << "the browser test hung and was stopped\n" << Out << Err;
  ASSERT_EQ(Code, 0) << Out << Err;
  std::cout << Out;  // what the script found, for ctest -V
}

using ViewPage = ServerTest;

TEST_F(ViewPage, DrawsAndRedrawsInHeadlessChromium) {
  // Beside the build's binaries, where docs/view-page.png is taken from.
  const cli::fs::path Screenshot = cli::fs::path(GRELT_HOST_PATH).parent_path().parent_path() / "view-page.png";
  RunBrowserTest({BrowserScript("view_page.mjs").string(), Running->Server.Address(), Screenshot.string(),
                  GRELT_HOST_PATH, Dir.string()},
                 Dir);
  if (!HasFatalFailure() && !IsSkipped()) {
    EXPECT_TRUE(cli::fs::file_size(Screenshot) > 0);
  }
}

// The page's mesh, made from the grid it keeps and each change's
// displacements, against grelt apply's for every shape, three sizes and both
// modes.
TEST_F(ViewPage, MatchesGreltApplysMeshInHeadlessChromium) {
  RunBrowserTest({BrowserScript("view_fidelity.mjs").string(), Running->Server.Address(), GRELT_HOST_PATH, Dir.string()},
                 Dir);
}

// grelt view --heightmap: a heightmap of grelt's own making (the 16-bit
// displacement map of a sheet) is the page's one grid.
class ViewHeightmapPage : public ServerTest {
 protected:
  cli::fs::path Heightmap;
  TViewSetup Setup() const override {
    TViewSetup WithHeightmap = TestSetup();
    WithHeightmap.Heightmap.Heightmap = Heightmap.string();
    return WithHeightmap;
  }
  void SetUp() override {
    Heightmap = cli::fs::path(::testing::TempDir()) / ("grelt-view-heightmap-" + std::to_string(getpid()) + ".png");
    const cli::TRun Made = spawn::Run({GRELT_HOST_PATH, "apply", "sheet", "--size", "40x30", "--height", "90", "--seed",
                                       "3", "--displacement-png", Heightmap.string()},
                                      spawn::Environment({}, {"GRELT_PLUGIN"}), cli::fs::temp_directory_path());
    ASSERT_EQ(Made.ExitCode, 0) << Made.Err;
    ServerTest::SetUp();
  }
  void TearDown() override {
    ServerTest::TearDown();
    cli::fs::remove(Heightmap);
  }
};

TEST_F(ViewHeightmapPage, PreviewsTheHeightmapInHeadlessChromium) {
  RunBrowserTest({BrowserScript("view_heightmap.mjs").string(), Running->Server.Address(), GRELT_HOST_PATH,
                  Dir.string(), Heightmap.string()},
                 Dir);
}

}  // namespace
}  // namespace view
