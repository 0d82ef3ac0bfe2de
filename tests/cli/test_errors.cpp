// Bad input: one line on stderr, exit code 2 for the command line and 1 for
// everything else, and no output file, half-written or otherwise.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_tool.h"
#include "support/child_process.h"

namespace cli {
namespace {

// One row of the table: the command line to run, the exit code it must end with, and a piece of
// text its single stderr line must contain.
struct TErrorCase {
  const char* Name;
  // A lone "@" names the test's folder itself, as SettingsIsFolder uses it.
  std::vector<std::string> Arguments;  // "@" starts a path inside the test's folder
  int ExitCode;
  const char* Message;  // part of the stderr line
  // The case needs a file the user may not read, which root reads anyway: run
  // as root, it runs as an unprivileged user.
  bool AsUser = false;
};

// Exit code 2 goes with faults in the arguments themselves, including two arguments that reach the
// same file; 1 goes with files that cannot be read, written or loaded, and with record contents
// that cannot be written out.
const TErrorCase ErrorCases[] = {
    {"NoCommand", {}, 2, "missing command"},
    {"UnknownCommand", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
    {"UnknownShape", {"apply", "cube"}, 2, "unknown shape 'cube'"},
    {"UnknownOption", {"apply", "sphere", "--colour", "red"}, 2, "unknown option '--colour'"},
    {"UnknownInfoOption", {"info", "--size", "3"}, 2, "unknown option '--size'"},
    {"NoShape", {"apply", "--obj", "@x.obj"}, 2, "needs a shape"},
    {"TwoShapes", {"apply", "sphere", "torus"}, 2, "one shape"},
    {"MissingValue", {"apply", "sheet", "--obj"}, 2, "--obj needs a value"},
    {"EmptyInlineValue", {"apply", "sheet", "--obj="}, 2, "--obj needs a file name"},
    {"DoubleDashEndsOptions", {"apply", "sheet", "--", "--help"}, 2, "not 'sheet' and '--help'"},
    {"HelpOfUnknownCommand", {"help", "cube"}, 2, "unknown command 'cube'"},
    {"VersionWithArgument", {"--version", "extra"}, 2, "--version takes no argument 'extra'"},
    {"SizeTooSmall", {"apply", "sheet", "--size", "1"}, 2, "--size"},
    {"SizeTooLarge", {"apply", "sheet", "--size", "258"}, 2, "--size"},
    {"SizeOneWayTooSmall", {"apply", "torus", "--size", "20x1"}, 2, "--size"},
    {"SizeNotANumber", {"apply", "torus", "--size", "big"}, 2, "--size"},
    {"HeightOutOfRange", {"apply", "sheet", "--height", "129"}, 2, "--height wants an integer from 0 to 128"},
    {"OffsetNotInteger", {"apply", "sheet", "--offset", "1.5"}, 2, "--offset"},
    {"PersistenceWithComma", {"apply", "sheet", "--persistence", "0,5"}, 2, "--persistence"},
    {"PersistenceOutOfRange", {"apply", "sheet", "--persistence", "1.5"}, 2, "--persistence"},
    {"SeedTooLarge", {"apply", "sheet", "--seed", "4294967296"}, 2, "--seed"},
    {"RepeatZero", {"apply", "sheet", "--repeat", "0"}, 2, "--repeat"},
    {"LockOutsideGrid", {"apply", "sheet", "--size", "5", "--lock", "0:9,0:2"}, 2, "outside the 5 x 5 grid"},
    {"LockBackwards", {"apply", "sheet", "--lock", "4:2,0"}, 2, "--lock 4:2,0: the range 4:2 runs backwards; write 2:4"},
    {"DisableBackwardsInV", {"apply", "sheet", "--disable", "1,9:3"}, 2, "--disable 1,9:3: the range 9:3 runs backwards; write 3:9"},
    {"ShapeTypo", {"apply", "spehre"}, 2, "unknown shape 'spehre': did you mean sphere? (sphere, torus, sheet or tube)"},
    {"HeightmapTypo", {"apply", "hightmap", "@map.png"}, 2, "did you mean heightmap?"},
    {"CommandTypo", {"aplly", "sphere"}, 2, "unknown command 'aplly': did you mean apply? (info,"},
    {"OptionTypo", {"apply", "sphere", "--hieght", "3"}, 2, "unknown option '--hieght' for apply: did you mean --height? (see grelt apply --help)"},
    {"OptionTypoOfView", {"view", "--prot", "3"}, 2, "unknown option '--prot' for view: did you mean --port?"},
    {"SeedHexTooWide", {"apply", "sheet", "--seed", "$100000000"}, 2, "or 32 bits in hexadecimal as in a settings file"},
    {"SettingsMixed", {"apply", "sheet", "--settings", "@good.ini", "--height", "3"}, 2, "does not mix"},
    {"ShapeAndRecord", {"apply", "sheet", "--record", "@good.rec"}, 2, "not both"},
    {"SizeOfRecord", {"apply", "--record", "@good.rec", "--size", "9"}, 2, "--size"},
    {"SettingsMissing", {"apply", "sheet", "--settings", "@none.ini"}, 1, "cannot read settings file"},
    {"SettingsIsFolder", {"apply", "sheet", "--settings", "@"}, 1, "not a regular file"},
    {"SettingsUnreadable", {"apply", "sheet", "--settings", "@secret.ini"}, 1, "cannot read settings file", true},
    {"RecordMissing", {"apply", "--record", "@none.rec"}, 1, "cannot read record"},
    {"RecordWrongSize", {"apply", "--record", "@short.rec"}, 1, "has 1000 bytes, expected 3302882"},
    {"RecordBadCounts", {"apply", "--record", "@wide.rec"}, 1, "NumU 300"},
    {"PluginMissing", {"info", "--plugin", "@none.so"}, 1, "plug-in not found"},
    {"PluginNotALibrary", {"info", "--plugin", "@good.ini"}, 1, "cannot load plug-in"},
    {"PluginWithoutExecute", {"apply", "sheet", "--plugin", "$stub"}, 1, "lacks the entry point PluginExecVQ7"},
    {"OutputFolderMissing", {"apply", "sheet", "--obj", "@no/such/x.obj"}, 1, "cannot write"},
    {"OutputIsFolder", {"apply", "sheet", "--ply", "@taken"}, 1, "cannot write"},
    {"DemoFolderIsFile", {"demo", "@good.ini"}, 1, "cannot create folder"},
    {"UpNotAnAxis", {"apply", "sheet", "--up", "x"}, 2, "--up wants z or y, not 'x'"},
    {"EmptyGlb", {"apply", "sheet", "--glb="}, 2, "--glb needs a file name"},
    {"HeightmapWithoutFile", {"apply", "heightmap"}, 2, "heightmap needs a PNG file"},
    {"HeightmapAndRecord", {"apply", "heightmap", "@map.png", "--record", "@good.rec"}, 2, "not both"},
    {"DepthWithoutHeightmap", {"apply", "sheet", "--depth", "1"}, 2, "--depth applies to a heightmap only"},
    {"DepthOutOfRange", {"apply", "heightmap", "@map.png", "--depth", "101"}, 2, "--depth wants a number from -100"},
    {"DepthNotANumber", {"apply", "heightmap", "@map.png", "--depth", "nan"}, 2, "--depth"},
    {"HeightmapMissing", {"apply", "heightmap", "@none.png"}, 1, "cannot read heightmap"},
    {"HeightmapIsFolder", {"apply", "heightmap", "@taken"}, 1, "not a regular file"},
    {"StlOfNonFinitePoint", {"apply", "--record", "@nan.rec", "--stl", "@x.stl"}, 1, "not finite numbers"},
    {"GlbOfHugePoint", {"apply", "--record", "@huge.rec", "--glb", "@x.glb"}, 1, "not finite single-precision"},
    {"GlbWithoutTriangles", {"apply", "--record", "@poles.rec", "--glb", "@x.glb"}, 1, "has no triangles"},
    {"SphereTooSmall", {"apply", "sphere", "--size", "2", "--obj", "@x.obj"}, 2, "the smallest is 4x3"},
    {"TorusTooSmall", {"apply", "torus", "--size", "3x3"}, 2, "too small for a torus: the smallest is 4x4"},
    {"TubeTooSmall", {"apply", "tube", "--size", "3x9"}, 2, "the smallest is 4x2"},
    {"SameOutputTwice", {"apply", "sheet", "--obj", "@x", "--ply", "@x"}, 2, "--ply and --obj name the same file"},
    {"SameOutputThroughLink", {"apply", "sheet", "--obj", "@good.ini.link", "--png", "@good.ini"}, 2, "name the same file"},
    {"OutputIsInputRecord", {"apply", "--record", "@good.rec", "--save-record", "@good.rec"}, 2, "is the file --record reads"},
    {"OutputIsSettingsFile", {"apply", "sheet", "--settings", "@good.ini", "--obj", "@good.ini"}, 2, "is the file --settings reads"},
    {"TwoStandardOutputs", {"apply", "sheet", "--obj", "-", "--ply", "-"}, 2, "both write to standard output"},
    {"SameStlAndGlb", {"apply", "sheet", "--stl", "@x", "--glb", "@x"}, 2, "--glb and --stl name the same file"},
    {"GlbIsHeightmap", {"apply", "heightmap", "@good.ini", "--glb", "@good.ini"}, 2, "is the file heightmap reads"},
    {"StlAndObjToStandardOutput", {"apply", "sheet", "--obj", "-", "--stl", "-"}, 2, "both write to standard output"},
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const TErrorCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ErrorTest : public Tool, public ::testing::WithParamInterface<TErrorCase> {
 protected:
  // Builds every input file the table's "@" arguments name, fresh for each case.
  void SetUp() override {
    Tool::SetUp();
    WriteFile(Dir / "good.ini", "[Setup]\nGreltHeight=3\n");
    WriteFile(Dir / "secret.ini", "[Setup]\n");
    // No permission bits at all: only root could still read it, which is why SettingsUnreadable
    // runs as another user.
    fs::permissions(Dir / "secret.ini", fs::perms::none);
    // 1000 bytes against the 3302882 a record must have, for RecordWrongSize.
    WriteFile(Dir / "short.rec", std::string(1000, '\0'));
    std::string Record(3302882, '\0');
    // The int32 fields at bytes 4 and 8 are the two point counts; 300 across is more than the tool
    // accepts, which RecordBadCounts sees reported as NumU 300.
    const std::int32_t Wide = 300, Tall = 10;
    std::memcpy(&Record[4], &Wide, 4);
    std::memcpy(&Record[8], &Tall, 4);
    WriteFile(Dir / "wide.rec", Record);
    // Only the two low bytes change: on a little-endian host 300 (0x012C) becomes 9, so good.rec
    // holds a 9 x 10 grid.
    Record[4] = 9;
    Record[5] = 0;
    WriteFile(Dir / "good.rec", Record);
    // A sphere of two rings, each one pole: every cell collapses.
    std::string Poles = Record;
    // Only the second count changes, so poles.rec keeps 9 across.
    Poles[8] = 2;
    WriteFile(Dir / "poles.rec", Poles);
    // Point [1][1] at offset 432 + 6168 + 24: not a number, then beyond a float.
    const double NotANumber = std::nan(""), Huge = 1e300;
    // 6168 is 257 points of 24 bytes, three 8-byte doubles each, so this write covers the first
    // coordinate of that point.
    std::memcpy(&Record[432 + 6168 + 24], &NotANumber, 8);
    WriteFile(Dir / "nan.rec", Record);
    // nan.rec was written first, so overwriting the same bytes leaves it as it is while huge.rec
    // gets a finite double too large for any float.
    std::memcpy(&Record[432 + 6168 + 24], &Huge, 8);
    WriteFile(Dir / "huge.rec", Record);
    // A folder where the tool expects a file, for OutputIsFolder and HeightmapIsFolder.
    fs::create_directory(Dir / "taken");
    // Two names that reach one file, so SameOutputThroughLink passes only if links are resolved
    // before outputs are compared.
    fs::create_symlink(Dir / "good.ini", Dir / "good.ini.link");
  }

  // Turns a table row into real arguments; words without a marker pass unchanged.
  std::vector<std::string> Resolve(const std::vector<std::string>& Arguments) const {
    std::vector<std::string> Out;
    for (const std::string& Word : Arguments) {
      // rfind from position 0 tests only the prefix, so "@no/such/x.obj" becomes a path under Dir
      // and "@" alone becomes Dir.
      if (Word.rfind("@", 0) == 0)
        Out.push_back((Dir / Word.substr(1)).string());
      else if (Word == "$stub")
        Out.push_back(PluginFolder() + "/libGreltStubNoExec.so");
      else
        Out.push_back(Word);
    }
    return Out;
  }

  // Every path under Dir to any depth, including the tool's tmp folder, so a stray temporary
  // anywhere shows up as a difference.
  std::set<std::string> Listing() const {
    std::set<std::string> Names;
    for (const auto& Entry : fs::recursive_directory_iterator(Dir)) Names.insert(Entry.path().string());
    return Names;
  }

  void ExpectOneLineAndTheExitCode(const TErrorCase& Case) {
    // Taken after SetUp's files exist, so only what the run itself adds or removes counts.
    const std::set<std::string> Before = Listing();
    const TRun Result = Run(Resolve(Case.Arguments));
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Result.Err;
    // The one line must begin with the tool's name and a colon.
    EXPECT_EQ(Result.Err.rfind("grelt: ", 0), 0u) << Result.Err;
    // Exactly one newline: a single line, with nothing after it.
    EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
    // The message need only appear somewhere within that line.
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(Listing(), Before) << "files appeared or vanished";
  }
};

// The unprivileged user a case runs as when the test runs as root.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// Hands the test's folder and everything in it to Nobody, as if that user
// had made it.
bool GiveToNobody(const fs::path& Dir) {
  // lchown changes links themselves, not what they point to, so good.ini.link stays aimed at
  // good.ini, whose own entry is changed separately.
  bool Given = lchown(Dir.c_str(), Nobody, NoGroup) == 0;
  // lchown is called before Given is tested, so every entry is still tried after one fails.
  for (const auto& Entry : fs::recursive_directory_iterator(Dir))
    Given = lchown(Entry.path().c_str(), Nobody, NoGroup) == 0 && Given;
  return Given;
}

TEST_P(ErrorTest, OneLineOnStderrAndTheExitCode) {
  const TErrorCase& Case = GetParam();
  // Without root, permission bits already bind, so the case runs directly in this process.
  if (!Case.AsUser || geteuid() != 0) {
    ExpectOneLineAndTheExitCode(Case);
    return;
  }
  // A forked child drops root for good, then runs the case; its failures
  // print as the child's, and its exit code brings them back here.
  ASSERT_TRUE(GiveToNobody(Dir));
  // The folder was handed to Nobody first, so the child can still list it and use the tmp folder
  // inside it.
  const child::Outcome Outcome = child::RunInChild([&] {
    // Supplementary groups go first and the group before the user: once the user is no longer
    // root, setgroups and setgid would be refused.
    if (setgroups(0, nullptr) != 0 || setgid(NoGroup) != 0 || setuid(Nobody) != 0) return 40;
    // A setuid(0) that succeeds means root could come back; the tool must also be executable by a
    // user other than its owner.
    if (setuid(0) == 0 || access(GRELT_HOST_PATH, X_OK) != 0) return 41;
    ExpectOneLineAndTheExitCode(Case);
    // The gtest failures recorded in the child become its exit code, the only thing the parent
    // sees.
    return testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_TRUE(Outcome.Succeeded()) << "as user " << Nobody << ": " << Outcome.Describe()
                                   << " (1: the check failed, 40: could not drop root, 41: root came back or "
                                   << GRELT_HOST_PATH << " cannot be run by other users)";
}

// Names each instance after its case, so a failure reads as
// Cases/ErrorTest.OneLineOnStderrAndTheExitCode/NoCommand.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorTest, ::testing::ValuesIn(ErrorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// One output that cannot be written: none is, and nothing half-written or
// temporary is left.
using PartialOutputTest = Tool;

TEST_F(PartialOutputTest, FailedOutputLeavesNoTemporaryFile) {
  // A folder in the PNG output's place makes that one output fail while the OBJ and PLY could have
  // been written.
  fs::create_directory(Dir / "taken.png");
  // An existing file, so the test also sees that a replaceable output is left untouched when
  // another output fails.
  WriteFile(Dir / "old.ply", "old");
  const TRun Result = Run({"apply", "sheet", "--size", "9", "--obj", Dir / "ok.obj", "--ply", Dir / "old.ply",
                           "--png", Dir / "taken.png"});
  EXPECT_EQ(Result.ExitCode, 1);
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Dir)) Names.push_back(Entry.path().filename());
  std::sort(Names.begin(), Names.end());
  // ok.obj must not appear and nothing else may be left beside the inputs; tmp is the tool's own
  // temporary folder.
  EXPECT_EQ(Names, (std::vector<std::string>{"old.ply", "taken.png", "tmp"}));
  EXPECT_EQ(ReadFile(Dir / "old.ply"), "old");
  // Nor may a temporary land inside the folder that blocked the PNG.
  EXPECT_TRUE(fs::is_empty(Dir / "taken.png"));
}

}  // namespace
}  // namespace cli
