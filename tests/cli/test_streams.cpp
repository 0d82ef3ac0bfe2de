// Standard output as users meet it: a pipe whose reader stops early (| head)
// ends the tool quietly; binary data is never sent to a terminal; apply names
// what it wrote.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_files.h"

namespace cli {
namespace {

// Only stderr is captured, because standard output goes to a descriptor the caller chooses.
struct TStreamRun {
  int ExitCode = -1;  // -1 when the tool did not exit normally
  std::string Err;
};

class StreamTest : public Tool {
 protected:
  // Runs grelt with Descriptor as its standard output and stderr captured.
  TStreamRun RunWithOutput(const std::vector<std::string>& Arguments, int Descriptor) {
    // The path is both argv[0] and the program posix_spawn starts, with no search of PATH.
    std::vector<std::string> Words = {GRELT_HOST_PATH};
    Words.insert(Words.end(), Arguments.begin(), Arguments.end());
    // TMPDIR points at TempDir so the check at the end of this method can see anything the tool
    // leaves behind.
    std::vector<std::string> Env = spawn::Environment({"TMPDIR=" + TempDir.string()}, {"GRELT_PLUGIN"});
    std::vector<char*> Argv, Envp;
    // Argv and Envp hold pointers into Words and Env, which must stay alive until posix_spawn
    // returns.
    for (std::string& Word : Words) Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    for (std::string& Entry : Env) Envp.push_back(Entry.data());
    Envp.push_back(nullptr);
    const fs::path ErrPath = Dir / "stderr.txt";
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // A descriptor duplicated with dup2 does not keep close-on-exec, so a pipe end opened with
    // O_CLOEXEC still reaches the child as descriptor 1.
    posix_spawn_file_actions_adddup2(&Actions, Descriptor, 1);
    // The child opens the stderr file itself, so the parent keeps no descriptor for it.
    posix_spawn_file_actions_addopen(&Actions, 2, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());
    pid_t Id = -1;
    TStreamRun Result;
    const int Spawned = posix_spawn(&Id, Words[0].c_str(), &Actions, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    EXPECT_EQ(Spawned, 0);
    // When spawning fails, ExitCode stays -1.
    if (Spawned != 0) return Result;
    int Status = 0;
    waitpid(Id, &Status, 0);
    // A tool ended by a signal also leaves ExitCode at -1, so such a run fails any check for 0 or
    // 141.
    if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
    Result.Err = ReadFile(ErrPath);
    // Removing the capture file keeps Dir to what the tool itself produced, which the directory
    // listing in a test below relies on.
    fs::remove(ErrPath);
    // This check holds for every run, including those whose writes failed.
    EXPECT_TRUE(fs::is_empty(TempDir)) << "left behind in TMPDIR after: " << Result.Err;
    return Result;
  }

  // A pipe that no one reads: its reading end is closed before the tool starts.
  TStreamRun RunIntoClosedPipe(const std::vector<std::string>& Arguments) {
    int Ends[2];
    EXPECT_EQ(pipe2(Ends, O_CLOEXEC), 0);
    // With no reading end open, every write by the tool fails at once.
    close(Ends[0]);
    const TStreamRun Result = RunWithOutput(Arguments, Ends[1]);
    // The writing end is closed only after the child has exited.
    close(Ends[1]);
    return Result;
  }
};

struct TPipeCase {
  const char* Name;
  std::vector<std::string> Arguments;
};

const TPipeCase PipeCases[] = {
    {"MeshToStandardOutput", {"apply", "sphere", "--obj", "-"}},
    {"BinaryToStandardOutput", {"apply", "torus", "--size", "65", "--ply", "-"}},
    {"SummaryOnly", {"apply", "sheet", "--size", "5"}},
    {"SettingsCheck", {"settings", "@s.ini"}},
    {"Help", {"help", "apply"}},
    {"Info", {"info"}},
};

class ClosedPipeTest : public StreamTest, public ::testing::WithParamInterface<TPipeCase> {};

TEST_P(ClosedPipeTest, EndsQuietly) {
  WriteFile(Dir / "s.ini", "[Setup]\nGreltHeight=4\n");
  std::vector<std::string> Arguments;
  for (const std::string& Word : GetParam().Arguments)
    Arguments.push_back(Word.rfind("@", 0) == 0 ? (Dir / Word.substr(1)).string() : Word);
  const TStreamRun Result = RunIntoClosedPipe(Arguments);
  // The tool must exit on its own, with 0 or 141; ending from a signal would leave -1.
  EXPECT_TRUE(Result.ExitCode == 0 || Result.ExitCode == 141) << Result.ExitCode;
  // A failed write to a reader that left must not produce any message.
  EXPECT_EQ(Result.Err, "");
}

INSTANTIATE_TEST_SUITE_P(Commands, ClosedPipeTest, ::testing::ValuesIn(PipeCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The outputs are all or nothing: a mesh piped to a reader that left does not
// leave the file beside it replaced.
TEST_F(StreamTest, ClosedPipeLeavesTheOtherOutputsAsTheyWere) {
  WriteFile(Dir / "old.png", "old");
  const TStreamRun Result = RunIntoClosedPipe({"apply", "sphere", "--obj", "-", "--png", (Dir / "old.png").string()});
  // The mesh write fails, so 141 is the only exit code accepted here.
  EXPECT_EQ(Result.ExitCode, 141);
  EXPECT_EQ(Result.Err, "");
  EXPECT_EQ(ReadFile(Dir / "old.png"), "old");
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Dir)) Names.push_back(Entry.path().filename());
  std::sort(Names.begin(), Names.end());
  // Besides old.png, Dir may hold only "tmp": no new PNG, partial file or capture file.
  EXPECT_EQ(Names, (std::vector<std::string>{"old.png", "tmp"}));
}

// A pseudo-terminal's far end, as a terminal the tool writes to.
struct TTerminal {
  // Slave stays -1 when any step of opening fails, which the test uses to skip.
  int Master = -1, Slave = -1;
  std::string Name;
  TTerminal() {
    Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
    // ptsname returns a shared buffer, so the name is copied at once.
    Name = ptsname(Master);
    // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal.
    Slave = open(Name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~TTerminal() {
    if (Slave >= 0) close(Slave);
    if (Master >= 0) close(Master);
  }
};

TEST_F(StreamTest, BinaryOutputToATerminalIsRefused) {
  TTerminal Terminal;
  if (Terminal.Slave < 0) GTEST_SKIP() << "no pseudo-terminal here";
  // Each binary output is tried both as "-", with standard output on the terminal, and as the
  // terminal's own path.
  for (const char* Option : {"--ply", "--stl", "--glb", "--png", "--save-record"}) {
    SCOPED_TRACE(Option);
    for (const std::string& Target : {std::string("-"), Terminal.Name}) {
      const TStreamRun Result =
          RunWithOutput({"apply", "sheet", "--size", "5", Option, Target, "--obj", (Dir / "x.obj").string()},
                        Terminal.Slave);
      EXPECT_EQ(Result.ExitCode, 1);
      // The advice says "standard output" for "-" and "it" for a path.
      EXPECT_EQ(Result.Err, "grelt: " + std::string(Option) + " " + Target +
                                " would write binary data to a terminal; give a file name, or send " +
                                (Target == "-" ? "standard output" : "it") + " to a file or a pipe (" + Option +
                                " - > FILE)\n");
      // The refusal comes before any output is written, so the OBJ file named alongside is never
      // created.
      EXPECT_FALSE(fs::exists(Dir / "x.obj"));
    }
  }
  // OBJ is text: a small one goes to the terminal as asked.
  const TStreamRun Text = RunWithOutput({"apply", "sheet", "--size", "2", "--obj", "-"}, Terminal.Slave);
  EXPECT_EQ(Text.ExitCode, 0) << Text.Err;
}

TEST_F(StreamTest, ApplyNamesWhatItWrote) {
  const TRun Result = Run({"apply", "sheet", "--size", "5", "--obj", (Dir / "a.obj").string(), "--png",
                           (Dir / "a.png").string(), "--save-record", (Dir / "a.rec").string()});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const std::string Expected = "  wrote " + (Dir / "a.obj").string() + " (--obj)\n  wrote " +
                               (Dir / "a.png").string() + " (--png)\n  wrote " + (Dir / "a.rec").string() +
                               " (--save-record)\n";
  // Only the end of the output is fixed, so the summary lines before the list are free.
  EXPECT_TRUE(Result.Out.ends_with(Expected)) << Result.Out;
  const TRun Piped = Run({"apply", "sheet", "--size", "5", "--ply", "-"});
  ASSERT_EQ(Piped.ExitCode, 0) << Piped.Err;
  // When the data itself goes to standard output, the "wrote" line goes to stderr instead.
  EXPECT_TRUE(Piped.Err.ends_with("  wrote standard output (--ply)\n")) << Piped.Err;
  // Nothing written, nothing listed.
  const TRun None = Run({"apply", "sheet", "--size", "5"});
  EXPECT_EQ(None.Out.find("wrote"), std::string::npos) << None.Out;
}

}  // namespace
}  // namespace cli
