// Settings paths that name something other than a readable regular file:
// the call returns promptly and the settings are the defaults. Each case runs
// in a child with a deadline, so a call that blocks on a FIFO or reads
// /dev/zero for ever fails the test instead of hanging it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "settings/uSettings.h"
#include "support/child_process.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"

namespace {

struct PathCase {
  const char* Name;
  // Makes the thing in Scratch and returns the settings path for it.
  std::string (*Make)(const ScratchDir& Scratch);
};

std::string Fifo(const ScratchDir& S) {
  const std::string Path = (S.Dir / "fifo.ini").string();
  mkfifo(Path.c_str(), 0600);
  return Path;
}
std::string DevZero(const ScratchDir&) { return "/dev/zero"; }
std::string Directory(const ScratchDir& S) {
  std::filesystem::create_directory(S.Dir / "folder.ini");
  return (S.Dir / "folder.ini").string();
}
std::string DanglingLink(const ScratchDir& S) {
  std::filesystem::create_symlink(S.Dir / "nowhere.ini", S.Dir / "dangling.ini");
  return (S.Dir / "dangling.ini").string();
}
std::string LinkToFifo(const ScratchDir& S) {
  std::filesystem::create_symlink(Fifo(S), S.Dir / "to-fifo.ini");
  return (S.Dir / "to-fifo.ini").string();
}
std::string LinkToDevZero(const ScratchDir& S) {
  std::filesystem::create_symlink("/dev/zero", S.Dir / "to-zero.ini");
  return (S.Dir / "to-zero.ini").string();
}
std::string LinkLoop(const ScratchDir& S) {
  std::filesystem::create_symlink(S.Dir / "b.ini", S.Dir / "a.ini");
  std::filesystem::create_symlink(S.Dir / "a.ini", S.Dir / "b.ini");
  return (S.Dir / "a.ini").string();
}
std::string TooLong(const ScratchDir& S) { return (S.Dir / std::string(70000, 'x')).string(); }

const PathCase PathCases[] = {
    {"Fifo", Fifo},
    {"DevZero", DevZero},
    {"Directory", Directory},
    {"DanglingLink", DanglingLink},
    {"LinkToFifo", LinkToFifo},
    {"LinkToDevZero", LinkToDevZero},
    {"LinkLoop", LinkLoop},
    {"TooLong", TooLong},
};

void PrintTo(const PathCase& C, std::ostream* Os) { *Os << C.Name; }

class OddSettingsPath : public testing::TestWithParam<PathCase> {};

TEST_P(OddSettingsPath, CallReturnsPromptlyWithTheDefaults) {
  ScratchDir Scratch;
  ASSERT_FALSE(Scratch.Dir.empty());
  const std::string Settings =
      Scratch.Write("real.ini", SetupSection("GreltHeight=99\nGreltOffset=7\nGreltScale=9\n"
                                             "GreltPers=0.2\nGreltSeed=5\n"));
  const std::string Path = GetParam().Make(Scratch);
  auto Grid = std::make_unique<TSurfaceGrid>();
  std::memset(Grid.get(), 0, sizeof(TSurfaceGrid));
  Grid->Kind = gkSheet;
  Grid->NumU = Grid->NumV = 5;
  for (int U = 0; U < 5; ++U)
    for (int V = 0; V < 5; ++V) Grid->Points[U][V] = {1.0 * U, 1.0 * V, 0.0}, Grid->Enabled[U][V] = 1;

  const child::Outcome Outcome = child::RunInChild(
      [&] {
        PluginLibrary Plugin;
        if (!Plugin.Loaded()) return 50;
        HostContext Context(Path);
        Plugin.Exec(&Context.Context, Grid.get());
        // The same reader, linked in: a real file first, so that the defaults
        // afterwards show that the odd path reset them.
        RegLoad(Settings);
        if (Height != 99) return 51;
        RegLoad(Path);
        if (Height != 2 || Offset != 0 || Scale != 2 || Persistence != 0.65f || Seed) return 52;
        return 0;
      },
      std::chrono::seconds(10));
  EXPECT_TRUE(Outcome.Succeeded()) << Outcome.Describe()
                                   << " (51: real file not read, 52: not the defaults)";
}

INSTANTIATE_TEST_SUITE_P(Paths, OddSettingsPath, testing::ValuesIn(PathCases),
                         [](const testing::TestParamInfo<PathCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
