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
#include "support/grids.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"

namespace {

struct PathCase {
  const char* Name;
  // Makes the thing in Scratch and returns the settings path for it.
  std::string (*Make)(const TempDir& Scratch);
};

std::string Fifo(const TempDir& S) {
  const std::string Path = (S.Path / "fifo.ini").string();
  mkfifo(Path.c_str(), 0600);
  return Path;
}
std::string DevZero(const TempDir&) { return "/dev/zero"; }
std::string Directory(const TempDir& S) {
  std::filesystem::create_directory(S.Path / "folder.ini");
  return (S.Path / "folder.ini").string();
}
std::string DanglingLink(const TempDir& S) {
  std::filesystem::create_symlink(S.Path / "nowhere.ini", S.Path / "dangling.ini");
  return (S.Path / "dangling.ini").string();
}
std::string LinkToFifo(const TempDir& S) {
  std::filesystem::create_symlink(Fifo(S), S.Path / "to-fifo.ini");
  return (S.Path / "to-fifo.ini").string();
}
std::string LinkToDevZero(const TempDir& S) {
  std::filesystem::create_symlink("/dev/zero", S.Path / "to-zero.ini");
  return (S.Path / "to-zero.ini").string();
}
std::string LinkLoop(const TempDir& S) {
  std::filesystem::create_symlink(S.Path / "b.ini", S.Path / "a.ini");
  std::filesystem::create_symlink(S.Path / "a.ini", S.Path / "b.ini");
  return (S.Path / "a.ini").string();
}
std::string TooLong(const TempDir& S) { return (S.Path / std::string(70000, 'x')).string(); }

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
  TempDir Scratch;
  ASSERT_FALSE(Scratch.Path.empty());
  const std::string Settings =
      Scratch.Write("real.ini", SetupSection("GreltHeight=99\nGreltOffset=7\nGreltScale=9\n"
                                             "GreltPers=0.2\nGreltSeed=5\n"));
  const std::string Path = GetParam().Make(Scratch);
  auto Grid = NewFlatSheet(5, 5);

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
      });
  EXPECT_TRUE(Outcome.Succeeded()) << Outcome.Describe()
                                   << " (51: real file not read, 52: not the defaults)";
}

INSTANTIATE_TEST_SUITE_P(Paths, OddSettingsPath, testing::ValuesIn(PathCases),
                         [](const testing::TestParamInfo<PathCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
