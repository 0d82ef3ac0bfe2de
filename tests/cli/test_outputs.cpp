// Where outputs go: new and regular files replaced whole, links followed,
// FIFOs and character devices written as streams and never replaced, "-" as
// standard output; a mesh that is not finite is not written; interrupts leave
// nothing behind. Every path is inside the test's own folder.
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <random>
#include <thread>

#include "cli_files.h"

namespace cli {
namespace {

using OutputTest = Tool;

const std::vector<std::string> SheetRun = {"apply", "sheet", "--size", "17", "--seed", "5"};

std::vector<std::string> With(std::vector<std::string> Words, const std::vector<std::string>& More) {
  Words.insert(Words.end(), More.begin(), More.end());
  return Words;
}

// Every name in the folder that is not the tool's TMPDIR.
std::vector<std::string> Names(const fs::path& Folder) {
  std::vector<std::string> Out;
  for (const auto& Entry : fs::directory_iterator(Folder))
    if (Entry.path().filename() != "tmp") Out.push_back(Entry.path().filename());
  std::sort(Out.begin(), Out.end());
  return Out;
}

// Reads a FIFO to its end on another thread.
std::future<std::string> ReadFifo(const fs::path& Path) {
  return std::async(std::launch::async, [Path] { return ReadFile(Path); });
}

TEST_F(OutputTest, SymbolicLinkIsFollowedAndStaysALink) {
  ASSERT_EQ(Run(With(SheetRun, {"--obj", Dir / "plain.obj"})).ExitCode, 0);
  WriteFile(Dir / "target.obj", "old");
  fs::create_symlink("target.obj", Dir / "link.obj");
  fs::create_symlink("later.obj", Dir / "dangling.obj");
  const TRun Result = Run(With(SheetRun, {"--obj", Dir / "link.obj", "--ply", Dir / "dangling.obj"}));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_TRUE(fs::is_symlink(Dir / "link.obj"));
  EXPECT_TRUE(fs::is_symlink(Dir / "dangling.obj"));
  EXPECT_EQ(ReadFile(Dir / "target.obj"), ReadFile(Dir / "plain.obj"));
  EXPECT_EQ(ParsePlyHeader(ReadFile(Dir / "later.obj")).Vertices, 17 * 17);
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"dangling.obj", "later.obj", "link.obj", "plain.obj", "target.obj"}));
}

TEST_F(OutputTest, ReplacedFileKeepsItsPermissions) {
  WriteFile(Dir / "mine.obj", "old");
  fs::permissions(Dir / "mine.obj", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(Run(With(SheetRun, {"--obj", Dir / "mine.obj"})).ExitCode, 0);
  EXPECT_EQ(fs::status(Dir / "mine.obj").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(ParseObj(ReadFile(Dir / "mine.obj")).Faces.empty());
}

TEST_F(OutputTest, ReadOnlyFileIsReplacedOnlyWithForce) {
  WriteFile(Dir / "kept.obj", "old");
  fs::permissions(Dir / "kept.obj", fs::perms::owner_read | fs::perms::group_read);
  WriteFile(Dir / "other.ply", "old");
  const TRun Refused = Run(With(SheetRun, {"--ply", Dir / "other.ply", "--obj", Dir / "kept.obj"}));
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_EQ(Refused.Err, "grelt: cannot write " + (Dir / "kept.obj").string() +
                             ": the file is read-only (--force replaces it)\n");
  EXPECT_EQ(ReadFile(Dir / "kept.obj"), "old");
  EXPECT_EQ(ReadFile(Dir / "other.ply"), "old") << "all or nothing";
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"kept.obj", "other.ply"}));

  ASSERT_EQ(Run(With(SheetRun, {"--obj", Dir / "kept.obj", "--force"})).ExitCode, 0);
  EXPECT_EQ(ParseObj(ReadFile(Dir / "kept.obj")).Positions.size(), 17u * 17u);
  EXPECT_EQ(fs::status(Dir / "kept.obj").permissions(), fs::perms::owner_read | fs::perms::group_read);
}

// A link in a sticky world-writable folder, owned by neither us nor the
// folder's owner, is one the kernel would not follow for us.
TEST_F(OutputTest, LinkOfAnotherUserInAStickyFolderIsRefused) {
  const fs::path Shared = Dir / "shared";
  fs::create_directory(Shared);
  fs::permissions(Shared, fs::perms::all | fs::perms::sticky_bit);
  WriteFile(Dir / "victim.obj", "old");
  fs::create_symlink(Dir / "victim.obj", Shared / "planted.obj");
  constexpr uid_t Other = 65534;
  if (geteuid() == Other || lchown((Shared / "planted.obj").c_str(), Other, Other) != 0)
    GTEST_SKIP() << "cannot give a link to another user here";
  const TRun Refused = Run(With(SheetRun, {"--obj", Shared / "planted.obj"}));
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("protected_symlinks"), std::string::npos) << Refused.Err;
  EXPECT_EQ(ReadFile(Dir / "victim.obj"), "old");

  // Our own link there is followed, and so is one in a folder that is not
  // sticky.
  ASSERT_EQ(lchown((Shared / "planted.obj").c_str(), geteuid(), getegid()), 0);
  EXPECT_EQ(Run(With(SheetRun, {"--obj", Shared / "planted.obj"})).ExitCode, 0);
  fs::permissions(Shared, fs::perms::all);
  ASSERT_EQ(lchown((Shared / "planted.obj").c_str(), Other, Other), 0);
  EXPECT_EQ(Run(With(SheetRun, {"--obj", Shared / "planted.obj"})).ExitCode, 0);
}

// Past the file size limit a write fails like any other: no signal ends the
// run half-way, and no temporary file is left.
TEST_F(OutputTest, FileSizeLimitIsAnOrdinaryWriteError) {
  const std::string Command = "ulimit -f 64 && exec \"$0\" \"$@\"";
  spawn::TChild Child = spawn::Start({"/bin/sh", "-c", Command, GRELT_HOST_PATH, "apply", "torus", "--size", "129",
                                      "--obj", (Dir / "big.obj").string()},
                                     spawn::Environment({"TMPDIR=" + TempDir.string()}, {"GRELT_PLUGIN"}), Dir);
  const TRun Result = spawn::Finish(Child);
  EXPECT_EQ(Result.ExitCode, 1) << Result.Err;
  EXPECT_EQ(Result.Err.rfind("grelt: cannot write " + (Dir / "big.obj").string() + ": File too large", 0), 0u)
      << Result.Err;
  EXPECT_EQ(Names(Dir), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_empty(TempDir));
}

TEST_F(OutputTest, FifoIsWrittenAsAStreamAndStaysAFifo) {
  ASSERT_EQ(Run(With(SheetRun, {"--obj", Dir / "plain.obj"})).ExitCode, 0);
  ASSERT_EQ(mkfifo((Dir / "pipe").c_str(), 0600), 0);
  std::future<std::string> Read = ReadFifo(Dir / "pipe");
  const TRun Result = Run(With(SheetRun, {"--obj", Dir / "pipe"}));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Read.get(), ReadFile(Dir / "plain.obj"));
  EXPECT_TRUE(fs::is_fifo(Dir / "pipe"));
}

// A reader that goes away: the run fails, and the regular outputs beside the
// stream are left as they were.
TEST_F(OutputTest, BrokenStreamLeavesTheOtherOutputsAlone) {
  ASSERT_EQ(mkfifo((Dir / "pipe").c_str(), 0600), 0);
  WriteFile(Dir / "old.obj", "old");
  std::future<void> Reader = std::async(std::launch::async, [this] {
    const int File = open((Dir / "pipe").c_str(), O_RDONLY);
    if (File >= 0) close(File);
  });
  const TRun Result = Run({"apply", "sheet", "--size", "257", "--obj", Dir / "old.obj", "--ply", Dir / "pipe"});
  Reader.get();
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("cannot write " + (Dir / "pipe").string()), std::string::npos) << Result.Err;
  EXPECT_EQ(ReadFile(Dir / "old.obj"), "old");
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"old.obj", "pipe"}));
}

TEST_F(OutputTest, CharacterDeviceIsWrittenAndNeverReplaced) {
  // The null device's numbers, as a node of our own in our own folder.
  const fs::path Node = Dir / "null";
  if (mknod(Node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "); device output not tested";
  const int Probe = open(Node.c_str(), O_WRONLY);
  if (Probe < 0) GTEST_SKIP() << "device nodes cannot be opened in " << Dir << "; device output not tested";
  close(Probe);
  const TRun Result = Run(With(SheetRun, {"--obj", Node}));
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_TRUE(fs::is_character_file(Node));
  fs::create_symlink(Node, Dir / "null-link");
  EXPECT_EQ(Run(With(SheetRun, {"--ply", Dir / "null-link"})).ExitCode, 0);
  EXPECT_TRUE(fs::is_character_file(Node));
  EXPECT_TRUE(fs::is_symlink(Dir / "null-link"));
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"null", "null-link"}));
}

TEST_F(OutputTest, DashIsStandardOutputAndTheSummaryMovesToStandardError) {
  ASSERT_EQ(Run(With(SheetRun, {"--obj", Dir / "plain.obj"})).ExitCode, 0);
  const TRun Result = Run(With(SheetRun, {"--obj", "-"}));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Result.Out, ReadFile(Dir / "plain.obj"));
  EXPECT_NE(Result.Err.find("moved "), std::string::npos) << Result.Err;
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"plain.obj"}));
}

TEST_F(OutputTest, NonFiniteMeshIsRefusedAndNothingWritten) {
  ASSERT_EQ(Run({"apply", "sheet", "--size", "5", "--save-record", Dir / "in.rec"}).ExitCode, 0);
  std::string Record = ReadFile(Dir / "in.rec");
  const double NaN = std::nan("");
  std::memcpy(&Record[432 + 6168 * 2 + 24 * 2], &NaN, sizeof NaN);  // x of [2][2]
  WriteFile(Dir / "in.rec", Record);
  const TRun Result = Run({"apply", "--record", Dir / "in.rec", "--obj", Dir / "a.obj", "--save-record",
                           Dir / "b.rec"});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("not finite"), std::string::npos) << Result.Err;
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"in.rec"}));
  // Without a mesh to write, the raw record may hold what it holds.
  EXPECT_EQ(Run({"apply", "--record", Dir / "in.rec", "--save-record", Dir / "b.rec"}).ExitCode, 0);
}

// STL and glTF take the routes OBJ and PLY take: standard output, a FIFO, a
// followed link, each the same bytes as a regular file.
TEST_F(OutputTest, StlAndGlbGoWhereEveryOutputGoes) {
  ASSERT_EQ(Run(With(SheetRun, {"--stl", Dir / "plain.stl", "--glb", Dir / "plain.glb"})).ExitCode, 0);
  const TRun ToStandardOutput = Run(With(SheetRun, {"--stl", "-"}));
  ASSERT_EQ(ToStandardOutput.ExitCode, 0) << ToStandardOutput.Err;
  EXPECT_EQ(ToStandardOutput.Out, ReadFile(Dir / "plain.stl"));

  ASSERT_EQ(mkfifo((Dir / "pipe").c_str(), 0600), 0);
  std::future<std::string> Read = ReadFifo(Dir / "pipe");
  fs::create_symlink("target.stl", Dir / "link.stl");
  const TRun Result = Run(With(SheetRun, {"--glb", Dir / "pipe", "--stl", Dir / "link.stl"}));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Read.get(), ReadFile(Dir / "plain.glb"));
  EXPECT_TRUE(fs::is_symlink(Dir / "link.stl"));
  EXPECT_EQ(ReadFile(Dir / "target.stl"), ReadFile(Dir / "plain.stl"));
  EXPECT_EQ(Names(Dir),
            (std::vector<std::string>{"link.stl", "pipe", "plain.glb", "plain.stl", "target.stl"}));
}

// A surface glTF cannot hold stops the whole command: the other outputs stay
// as they were.
TEST_F(OutputTest, GlbRefusalLeavesEveryOutputAsItWas) {
  // A sphere (kind 0) of 9 x 2 points, all at the origin: two poles, no cell.
  std::string Record(3302882, '\0');
  Record[4] = 9;
  Record[8] = 2;
  WriteFile(Dir / "poles.rec", Record);
  WriteFile(Dir / "old.obj", "old");
  const TRun Result = Run({"apply", "--record", Dir / "poles.rec", "--obj", Dir / "old.obj", "--stl",
                           Dir / "new.stl", "--glb", Dir / "x.glb"});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("has no triangles"), std::string::npos) << Result.Err;
  EXPECT_EQ(ReadFile(Dir / "old.obj"), "old");
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"old.obj", "poles.rec"}));
}

// A lock or disable rectangle reaches every copy of the points it covers, so
// the closed shapes stay closed.
TEST_F(OutputTest, LocksReachEverySeamAndPoleCopy) {
  const std::vector<std::vector<std::string>> Cases = {
      {"sphere", "--size", "17x9", "--lock", "0,0"},
      {"sphere", "--size", "17x9", "--disable", "16,3:8"},
      {"torus", "--size", "17x9", "--lock", "0:8,0"},
      {"torus", "--size", "17x9", "--disable", "16,8"},
  };
  for (const auto& Case : Cases) {
    std::vector<std::string> Arguments = {"apply"};
    Arguments.insert(Arguments.end(), Case.begin(), Case.end());
    Arguments.insert(Arguments.end(), {"--height", "40", "--seed", "3", "--obj", Dir / "c.obj"});
    const TRun Result = Run(Arguments);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const TEdges Edges = CountEdges(ParseObj(ReadFile(Dir / "c.obj")).Faces);
    EXPECT_EQ(Edges.Boundary, 0) << Case[0] << " " << Case[3] << " " << Case[4];
    EXPECT_EQ(Edges.NonManifold, 0);
  }
}

TEST_F(OutputTest, SeedIsShownAsGiven) {
  const TRun Result = Run({"apply", "sheet", "--size", "3", "--seed", "4294967295"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_NE(Result.Out.find("seed 4294967295\n"), std::string::npos) << Result.Out;
}

// A temporary of the output NAME, as the tool names them.
bool IsTemporaryOf(const std::string& Entry, const std::string& Name) {
  const std::string Prefix = "." + Name + ".grelt-";
  return Entry.size() == Prefix.size() + 6 && Entry.rfind(Prefix, 0) == 0;
}

// Waits (against a hang only) until Folder holds a temporary of Name.
bool WaitForTemporary(const fs::path& Folder, const std::string& Name) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < Deadline) {
    for (const auto& Entry : fs::directory_iterator(Folder))
      if (IsTemporaryOf(Entry.path().filename(), Name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The folder of an output moved away while the tool waits for a FIFO's
// reader: its output goes where the folder went, nothing goes to the folder
// put in its place, and no temporary is left anywhere.
TEST_F(OutputTest, FolderReplacedWhileAFifoWaitsGetsItsOutputWhereItWent) {
  fs::create_directories(Dir / "d1");
  fs::create_directories(Dir / "d2");
  WriteFile(Dir / "d1/a.obj", "old");
  WriteFile(Dir / "d2/b.ply", "old");
  ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);
  const spawn::TChild Child =
      Start(With(SheetRun, {"--obj", Dir / "d1/a.obj", "--ply", Dir / "d2/b.ply", "--png", Dir / "fifo"}));
  ASSERT_TRUE(WaitForTemporary(Dir / "d1", "a.obj"));
  ASSERT_TRUE(WaitForTemporary(Dir / "d2", "b.ply"));
  fs::rename(Dir / "d2", Dir / "d2.old");
  fs::create_directory(Dir / "d2");
  EXPECT_TRUE(ParsePngHeader(ReadFile(Dir / "fifo")).Valid);
  const TRun Result = Finish(Child);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(ParseObj(ReadFile(Dir / "d1/a.obj")).Positions.size(), 17u * 17u);
  EXPECT_EQ(ParsePlyHeader(ReadFile(Dir / "d2.old/b.ply")).Vertices, 17 * 17);
  EXPECT_EQ(Names(Dir / "d1"), std::vector<std::string>{"a.obj"});
  EXPECT_EQ(Names(Dir / "d2.old"), std::vector<std::string>{"b.ply"});
  EXPECT_TRUE(fs::is_empty(Dir / "d2"));
}

// The five outputs of the largest sphere over five older files, as a user
// writes them again and again.
const char* const FiveNames[] = {"x.obj", "x.ply", "x.stl", "x.glb", "x.png"};

std::vector<std::string> FiveOutputs(const char* Seed, const fs::path& Folder) {
  std::vector<std::string> Words = {"apply", "sphere", "--size", "257", "--seed", Seed};
  for (const char* Name : FiveNames) Words.insert(Words.end(), {"--" + std::string(Name + 2), Folder / Name});
  return Words;
}

// 40 runs, each sent SIGINT or SIGTERM at a moment drawn from the run's
// length: every run ends with all five files old, or all five new (then
// done, or ended by the signal, which says the outputs were written).
TEST_F(OutputTest, AnInterruptAtAnyMomentLeavesTheFiveAllOldOrAllNew) {
  const auto Make = [&](const fs::path& Folder, const char* Seed) {
    fs::create_directory(Folder);
    spawn::TChild Child = Start(FiveOutputs(Seed, Dir));
    const TRun Done = Finish(Child);
    ASSERT_EQ(Done.ExitCode, 0) << Done.Err;
    for (const char* Name : FiveNames) fs::rename(Dir / Name, Folder / Name);
  };
  Make(Dir / "old", "1");
  const auto Started = std::chrono::steady_clock::now();
  Make(Dir / "new", "2");
  const auto Length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Started);
  std::vector<std::string> Old, New;
  for (const char* Name : FiveNames) {
    Old.push_back(ReadFile(Dir / "old" / Name));
    New.push_back(ReadFile(Dir / "new" / Name));
  }
  std::mt19937 Random{std::random_device{}()};
  std::uniform_int_distribution<long long> Moment(0, Length.count() * 3 / 2);
  int Seen[3] = {0, 0, 0};  // all old; all new, ended by the signal; all new and done
  for (int Run = 0; Run < 40; ++Run) {
    for (const char* Name : FiveNames) fs::copy_file(Dir / "old" / Name, Dir / Name, fs::copy_options::overwrite_existing);
    const int Signal = Random() % 2 ? SIGINT : SIGTERM;
    const long long At = Moment(Random);
    const spawn::TChild Child = Start(FiveOutputs("2", Dir));
    std::this_thread::sleep_for(std::chrono::microseconds(At));
    kill(Child.Id, Signal);
    const TRun Result = Finish(Child);
    SCOPED_TRACE("run " + std::to_string(Run) + ", " + sigabbrev_np(Signal) + " after " + std::to_string(At) +
                 " us of about " + std::to_string(Length.count()));
    int Olds = 0, News = 0;
    for (std::size_t K = 0; K < Old.size(); ++K) {
      const std::string Now = ReadFile(Dir / FiveNames[K]);
      Olds += Now == Old[K];
      News += Now == New[K];
    }
    EXPECT_TRUE(Olds == 5 || News == 5) << Olds << " old and " << News << " new: " << Result.Err;
    // -1: ended by the signal itself, before the tool had set its handlers
    // (within its first milliseconds), with nothing written.
    EXPECT_TRUE(Result.ExitCode == 0 || Result.ExitCode == 128 + Signal || (Result.ExitCode == -1 && Olds == 5))
        << Result.ExitCode << ": " << Result.Err;
    const bool SaidWritten = Result.Err.find("grelt: interrupted; every output was already written\n") != std::string::npos;
    if (Result.ExitCode == 0) {
      EXPECT_EQ(News, 5);
    } else {
      EXPECT_EQ(SaidWritten, News == 5) << Result.Err;
    }
    EXPECT_EQ(Names(Dir), (std::vector<std::string>{"new", "old", "x.glb", "x.obj", "x.ply", "x.png", "x.stl"}))
        << "a temporary is left";
    if (HasFailure()) return;
    ++Seen[News != 5 ? 0 : Result.ExitCode == 0 ? 2 : 1];
  }
  std::printf("interrupted runs: %d all old, %d all new then ended by the signal, %d all new and done\n", Seen[0],
              Seen[1], Seen[2]);
}

// SIGINT or SIGTERM while the five outputs are put in place waits until all
// five are: the run ends by the signal with every file new, and says so.
TEST_F(OutputTest, InterruptWhileOutputsArePutInPlaceWaitsForAllFive) {
  const std::vector<std::string> Five = {"x.obj", "x.ply", "x.stl", "x.glb", "x.png"};
  const std::vector<std::string> Options = {"--obj", "--ply", "--stl", "--glb", "--png"};
  const auto Arguments = [&](const fs::path& Folder) {
    std::vector<std::string> Words = {"apply", "sphere", "--size", "129", "--seed", "3"};
    for (std::size_t At = 0; At < Five.size(); ++At) Words.insert(Words.end(), {Options[At], Folder / Five[At]});
    return Words;
  };
  fs::create_directory(Dir / "new");
  ASSERT_EQ(Run(Arguments(Dir / "new")).ExitCode, 0);
  for (const int Signal : {SIGINT, SIGTERM}) {
    const fs::path Folder = Dir / sigabbrev_np(Signal);
    fs::create_directory(Folder);
    for (const std::string& Name : Five) WriteFile(Folder / Name, "old");
    const spawn::TChild Child = Start(Arguments(Folder));
    // The first output turns new: the others are being put in place. (A
    // run that failed would leave it old: the deadline is against a hang.)
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ReadFile(Folder / Five[0]) == "old" && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(Child.Id, Signal);
    const TRun Result = Finish(Child);
    EXPECT_TRUE(Result.ExitCode == 128 + Signal || Result.ExitCode == 0) << Result.Err;
    if (Result.ExitCode != 0) {
      EXPECT_EQ(Result.Err, "grelt: interrupted; every output was already written\n");
    }
    for (const std::string& Name : Five) EXPECT_EQ(ReadFile(Folder / Name), ReadFile(Dir / "new" / Name)) << Name;
    EXPECT_EQ(Names(Folder), (std::vector<std::string>{"x.glb", "x.obj", "x.ply", "x.png", "x.stl"}));
  }
}

// Interrupted runs: real signals, sent while the tool holds its temporary
// output file and its private settings folder.
class InterruptTest : public Tool, public ::testing::WithParamInterface<int> {};

bool HasTemporary(const fs::path& Folder) {
  for (const auto& Entry : fs::directory_iterator(Folder))
    if (IsTemporaryOf(Entry.path().filename(), "big.obj")) return true;
  return false;
}

TEST_P(InterruptTest, RemovesEveryTemporaryFileAndExitsWith128PlusSignal) {
  const int Signal = GetParam();
  // Thousands of calls: far longer than the wait below, under any sanitizer.
  const spawn::TChild Child = Start({"apply", "sheet", "--size", "9", "--repeat", "100000", "--obj", Dir / "big.obj"});
  ASSERT_GT(Child.Id, 0);
  // Only a deadline against a hang: a slow machine just takes longer.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!(HasTemporary(Dir) && !fs::is_empty(TempDir)) && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(HasTemporary(Dir)) << "the tool never started its output";
  ASSERT_FALSE(fs::is_empty(TempDir)) << "the tool never made its settings folder";
  kill(Child.Id, Signal);
  const TRun Result = Finish(Child);  // checks that TMPDIR is empty
  EXPECT_EQ(Result.ExitCode, 128 + Signal) << Result.Err;
  EXPECT_EQ(Names(Dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& Info) { return std::string(sigabbrev_np(Info.param)); });

}  // namespace
}  // namespace cli
