// One command's outputs hold whatever happens meanwhile: an interrupt at any
// moment, a folder moved while a FIFO output waits for its reader, a target
// that cannot be replaced, SIGKILL. Each run is a forked child that claims
// its outputs, writes them and commits, as a command does; the parent
// interrupts or kills it, or changes the folders, and then checks that every
// target is old or new as a whole, and what is left beside them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/uCleanup.h"
#include "outputs/uOutputs.h"
#include "support/emulated.h"
#include "support/sanitizers.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), {}};
}

void WriteAll(const fs::path& Path, const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }

// Each output's new content: large enough that writing and placing five of
// them takes a while (a few MB, as a 257 x 257 mesh), and different per file.
std::string NewContent(std::size_t Index, std::size_t Bytes) {
  std::string Text(Bytes, static_cast<char>('a' + Index));
  Text.front() = 'N';
  return Text;
}

// The files they replace are as large, as a run's earlier outputs are: the
// old content is removed while the new files are put in place.
std::string OldContent(std::size_t Index, std::size_t Bytes) {
  std::string Text(Bytes, static_cast<char>('A' + Index));
  Text.front() = 'O';
  return Text;
}

// One output of the child: the option that asks for it and its path.
using TWanted = std::vector<std::pair<std::string, fs::path>>;

// The child: claims Wanted in order, hands each its new content, commits and
// ends; exit 0 when all is written, 1 with the message on stderr otherwise,
// 128 + the signal when an interrupt ends it.
[[noreturn]] void RunCommand(const TWanted& Wanted, std::size_t Bytes) {
  InstallInterruptHandlers();
  int Code = 0;
  try {
    TOutputSet Outputs;
    for (const auto& [Option, Path] : Wanted) Outputs.Claim(Option, Path);
    for (std::size_t At = 0; At < Wanted.size(); ++At) {
      auto Content = std::make_shared<const std::string>(NewContent(At, Bytes));
      Outputs.Set(Wanted[At].second, [Content](std::FILE* Out) { std::fwrite(Content->data(), 1, Content->size(), Out); });
    }
    Outputs.Commit();
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    Code = 1;
  }
  std::fflush(stderr);
  _exit(Code);
}

pid_t StartCommand(const TWanted& Wanted, std::size_t Bytes) {
  std::fflush(nullptr);
  const pid_t Child = fork();
  if (Child == 0) RunCommand(Wanted, Bytes);
  return Child;
}

// The child's exit code, or 128 + the signal that ended it.
int WaitFor(pid_t Child) {
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// Whether the child has not ended yet (it is left to WaitFor to collect).
bool Running(pid_t Child) {
  siginfo_t Info{};
  return waitid(P_PID, static_cast<id_t>(Child), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 && Info.si_pid == 0;
}

std::vector<std::string> Names(const fs::path& Folder) {
  std::vector<std::string> Out;
  for (const auto& Entry : fs::directory_iterator(Folder)) Out.push_back(Entry.path().filename());
  std::sort(Out.begin(), Out.end());
  return Out;
}

// A temporary of the output NAME, as the tool names them.
bool IsTemporaryOf(const std::string& Entry, const std::string& Name) {
  const std::string Prefix = "." + Name + ".grelt-";
  return Entry.size() == Prefix.size() + 6 && Entry.rfind(Prefix, 0) == 0;
}

// Waits (against a hang only) until every folder holds a temporary: the
// child has claimed its outputs and holds their folders.
void WaitForTemporaries(const std::vector<std::pair<fs::path, std::string>>& Expected) {
  const auto Deadline = Clock::now() + std::chrono::seconds(60);
  for (const auto& [Folder, Name] : Expected) {
    bool Found = false;
    while (!Found && Clock::now() < Deadline) {
      for (const std::string& Entry : Names(Folder)) Found = Found || IsTemporaryOf(Entry, Name);
      if (!Found) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(Found) << "no temporary of " << Name << " in " << Folder;
  }
}

// Waits until the first target has just been put in place (its first byte
// turns from 'O' to 'N'), or the child has ended.
void WaitForPlacement(pid_t Child, const fs::path& FirstTarget) {
  char First = 'O';
  while (First != 'N' && Running(Child)) {
    const int File = open(FirstTarget.c_str(), O_RDONLY | O_CLOEXEC);
    if (File >= 0 && pread(File, &First, 1, 0) != 1) First = 'O';
    if (File >= 0) close(File);
  }
}

class OutputsHold : public ::testing::Test {
 protected:
  TempDir Scratch;
  const fs::path Dir = Scratch.Path;
  std::mt19937 Random{std::random_device{}()};

  void SetUp() override { ASSERT_FALSE(Dir.empty()); }

  // Five outputs over older files in one folder, as "grelt apply" writes
  // OBJ, PLY, STL, glTF and a picture.
  TWanted FiveOutputs(const fs::path& Folder, std::size_t Bytes) {
    const char* Names[] = {"x.obj", "x.ply", "x.stl", "x.glb", "x.png"};
    fs::create_directories(Folder);
    TWanted Wanted;
    for (std::size_t At = 0; At < 5; ++At) {
      WriteAll(Folder / Names[At], OldContent(At, Bytes));
      Wanted.emplace_back("--out" + std::to_string(At), Folder / Names[At]);
    }
    return Wanted;
  }

  // How long a run takes here (sanitizers and the emulator are slower), so
  // that the moments drawn cover a whole run and a little beyond.
  Clock::duration RunTime(std::size_t Bytes) {
    const TWanted Wanted = FiveOutputs(Dir / "timing", Bytes);
    const auto Start = Clock::now();
    EXPECT_EQ(WaitFor(StartCommand(Wanted, Bytes)), 0);
    const auto Took = Clock::now() - Start;
    fs::remove_all(Dir / "timing");
    return Took;
  }

  // Runs the five-output command Runs times, each sent Signal at a moment
  // drawn from the run's length, and hands each run's folder to Check.
  // With AlsoInPlacement, every other run is sent Signal as its files are
  // being put in place instead.
  template <class TCheck>
  void InterruptAtRandom(int Signal, int Runs, std::size_t Bytes, TCheck Check, bool AlsoInPlacement = false) {
    const auto Length = std::chrono::duration_cast<std::chrono::microseconds>(RunTime(Bytes));
    std::uniform_int_distribution<long long> Moment(0, Length.count() * 6 / 5);
    for (int Run = 0; Run < Runs; ++Run) {
      const fs::path Folder = Dir / ("run" + std::to_string(Run));
      const TWanted Wanted = FiveOutputs(Folder, Bytes);
      const long long At = Moment(Random);
      const pid_t Child = StartCommand(Wanted, Bytes);
      if (AlsoInPlacement && Run % 2)
        WaitForPlacement(Child, Wanted.front().second);
      else
        std::this_thread::sleep_for(std::chrono::microseconds(At));
      kill(Child, Signal);
      const int Code = WaitFor(Child);
      SCOPED_TRACE("run " + std::to_string(Run) + ", signal after " + std::to_string(At) + " us of about " +
                   std::to_string(Length.count()));
      Check(Folder, Wanted, Code, Bytes);
      if (::testing::Test::HasFailure()) return;
      fs::remove_all(Folder);
    }
  }
};

// Whether the file holds output Index's old or new content, whole.
enum class TState { Old, New, Neither };

TState StateOf(const fs::path& Path, std::size_t Index, std::size_t Bytes) {
  const std::string Content = ReadAll(Path);
  if (Content == OldContent(Index, Bytes)) return TState::Old;
  if (Content.size() == Bytes && Content == NewContent(Index, Bytes)) return TState::New;
  return TState::Neither;
}

// Smaller under the emulator, which runs the child many times slower, and
// fewer runs under AddressSanitizer, whose fork copies its large maps.
std::size_t OutputBytes() { return emulated::Running() ? 128 * 1024 : 1024 * 1024; }
#ifdef GRELT_UNDER_ASAN
int RunCount() { return 12; }
#else
int RunCount() { return emulated::Running() ? 10 : 24; }
#endif

TEST_F(OutputsHold, AnInterruptAtAnyMomentLeavesAllFiveOldOrAllFiveNew) {
  // Runs that ended all old, all new by the signal, all new on their own.
  int Seen[3] = {0, 0, 0};
  for (const int Signal : {SIGINT, SIGTERM}) {
    InterruptAtRandom(Signal, RunCount(), OutputBytes(),
                      [Signal, &Seen](const fs::path& Folder, const TWanted& Wanted, int Code, std::size_t Bytes) {
      // Done before the signal came, or ended by it (held while the files
      // were put in place, it comes after them).
      EXPECT_TRUE(Code == 0 || Code == 128 + Signal) << "exit " << Code;
      std::vector<TState> States;
      for (std::size_t At = 0; At < Wanted.size(); ++At) States.push_back(StateOf(Wanted[At].second, At, Bytes));
      const TState First = States.front();
      EXPECT_NE(First, TState::Neither);
      for (const TState State : States) EXPECT_EQ(State, First) << "one output new and another old";
      if (Code == 0) {
        EXPECT_EQ(First, TState::New);
      }
      ++Seen[First == TState::Old ? 0 : Code == 0 ? 2 : 1];
      EXPECT_EQ(Names(Folder), (std::vector<std::string>{"x.glb", "x.obj", "x.ply", "x.png", "x.stl"}))
          << "a temporary is left";
    });
  }
  std::printf("interrupted runs: %d all old, %d all new then ended by the signal, %d all new and done\n", Seen[0],
              Seen[1], Seen[2]);
}

// The moment that matters most, drawn on purpose: the first file has just
// been put in place and the others have not. The interrupt waits until the
// five are in place.
TEST_F(OutputsHold, AnInterruptWhileTheFilesArePutInPlaceComesAfterThem) {
  const std::size_t Bytes = OutputBytes();
  int Held = 0;
  for (int Run = 0; Run < RunCount(); ++Run) {
    const fs::path Folder = Dir / ("run" + std::to_string(Run));
    const TWanted Wanted = FiveOutputs(Folder, Bytes);
    const int Signal = Run % 2 ? SIGINT : SIGTERM;
    const pid_t Child = StartCommand(Wanted, Bytes);
    WaitForPlacement(Child, Wanted.front().second);
    kill(Child, Signal);
    const int Code = WaitFor(Child);
    SCOPED_TRACE("run " + std::to_string(Run));
    EXPECT_TRUE(Code == 0 || Code == 128 + Signal) << "exit " << Code;
    Held += Code == 128 + Signal;
    for (std::size_t At = 0; At < Wanted.size(); ++At)
      EXPECT_EQ(StateOf(Wanted[At].second, At, Bytes), TState::New) << Wanted[At].second;
    EXPECT_EQ(Names(Folder).size(), 5u) << "a temporary is left";
    if (HasFailure()) return;
    fs::remove_all(Folder);
  }
  std::printf("%d of %d runs were interrupted while their files were put in place\n", Held, RunCount());
}

// SIGKILL cannot be held: the files put in place so far stay, but each is
// whole, and what is left beside them is a temporary named for its output.
TEST_F(OutputsHold, SigkillLeavesEveryFileWholeAndOnlyNamedTemporaries) {
  InterruptAtRandom(SIGKILL, RunCount(), OutputBytes(),
                    [](const fs::path& Folder, const TWanted& Wanted, int Code, std::size_t Bytes) {
    EXPECT_TRUE(Code == 0 || Code == 128 + SIGKILL) << "exit " << Code;
    for (std::size_t At = 0; At < Wanted.size(); ++At)
      EXPECT_NE(StateOf(Wanted[At].second, At, Bytes), TState::Neither) << Wanted[At].second;
    for (const std::string& Entry : Names(Folder)) {
      bool Known = false;
      for (const auto& [Option, Path] : Wanted)
        Known = Known || Entry == Path.filename() || IsTemporaryOf(Entry, Path.filename());
      EXPECT_TRUE(Known) << "left behind: " << Entry;
    }
  }, true);
}

// A folder moved while the command waits for a FIFO's reader gets its
// outputs where it went; nothing goes to the folder put in its place, and no
// temporary is left.
TEST_F(OutputsHold, AFolderMovedMidRunGetsAllItsOutputs) {
  fs::create_directories(Dir / "d1");
  fs::create_directories(Dir / "d2");
  WriteAll(Dir / "d1/a.obj", OldContent(0, 4096));
  WriteAll(Dir / "d2/b.ply", OldContent(1, 4096));
  ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);
  const TWanted Wanted = {{"--obj", Dir / "d1/a.obj"}, {"--ply", Dir / "d2/b.ply"}, {"--png", Dir / "fifo"}};
  const std::size_t Bytes = 4096;
  const pid_t Child = StartCommand(Wanted, Bytes);
  WaitForTemporaries({{Dir / "d1", "a.obj"}, {Dir / "d2", "b.ply"}});
  fs::rename(Dir / "d2", Dir / "d2.old");
  fs::create_directory(Dir / "d2");
  EXPECT_EQ(ReadAll(Dir / "fifo"), NewContent(2, Bytes));
  EXPECT_EQ(WaitFor(Child), 0);
  EXPECT_EQ(StateOf(Dir / "d1/a.obj", 0, Bytes), TState::New);
  EXPECT_EQ(StateOf(Dir / "d2.old/b.ply", 1, Bytes), TState::New);
  EXPECT_EQ(Names(Dir / "d1"), std::vector<std::string>{"a.obj"});
  EXPECT_EQ(Names(Dir / "d2.old"), std::vector<std::string>{"b.ply"});
  EXPECT_TRUE(fs::is_empty(Dir / "d2"));
}

// A target that cannot be replaced when its turn comes (a folder now stands
// there): the outputs put in place before it are taken back, an old file
// with its old content and a new one removed, and the command fails.
TEST_F(OutputsHold, WhenOneCannotBePutInPlaceNoneIs) {
  const fs::path D = Dir / "d";
  fs::create_directories(D);
  WriteAll(D / "a.obj", OldContent(0, 4096));
  WriteAll(D / "c.ply", OldContent(2, 4096));
  ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);
  const TWanted Wanted = {{"--obj", D / "a.obj"}, {"--stl", D / "b.stl"}, {"--ply", D / "c.ply"}, {"--png", Dir / "fifo"}};
  const std::size_t Bytes = 4096;
  const pid_t Child = StartCommand(Wanted, Bytes);
  WaitForTemporaries({{D, "a.obj"}, {D, "b.stl"}, {D, "c.ply"}});
  fs::remove(D / "c.ply");
  fs::create_directory(D / "c.ply");
  ReadAll(Dir / "fifo");
  EXPECT_EQ(WaitFor(Child), 1);
  EXPECT_EQ(StateOf(D / "a.obj", 0, Bytes), TState::Old);
  EXPECT_FALSE(fs::exists(D / "b.stl"));
  EXPECT_TRUE(fs::is_directory(D / "c.ply"));
  EXPECT_EQ(Names(D), (std::vector<std::string>{"a.obj", "c.ply"}));
}

}  // namespace
