// Installation: cmake --install into a staged prefix (DESTDIR), the installed
// grelt run from elsewhere with no --plugin, a moved prefix, the order in
// which the plug-in is looked for, and the packages CPack makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/spawn.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Relative paths of every file below Root, sorted.
std::vector<std::string> FilesBelow(const fs::path& Root) {
  std::vector<std::string> Files;
  for (const auto& Entry : fs::recursive_directory_iterator(Root))
    if (!Entry.is_directory()) Files.push_back(Entry.path().lexically_relative(Root).string());
  std::sort(Files.begin(), Files.end());
  return Files;
}

std::string ReadText(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// The anchor a Markdown heading gets: lower case, letters, digits, '-' and
// '_' kept (bytes beyond ASCII too), spaces turned into '-', the rest dropped.
std::string Anchor(const std::string& Heading) {
  std::string Slug;
  for (const char C : Heading) {
    const unsigned char Byte = static_cast<unsigned char>(C);
    if (Byte >= 0x80 || std::isalnum(Byte) || C == '-' || C == '_')
      Slug += static_cast<char>(std::tolower(Byte));
    else if (C == ' ')
      Slug += '-';
  }
  return Slug;
}

std::set<std::string> Anchors(const std::string& Markdown) {
  std::set<std::string> Found;
  std::istringstream Lines(Markdown);
  std::string Line;
  while (std::getline(Lines, Line)) {
    const std::size_t Text = Line.find_first_not_of('#');
    if (Text == 0 || Text == std::string::npos || Line[Text] != ' ') continue;
    const std::size_t First = Line.find_first_not_of(' ', Text), Last = Line.find_last_not_of(' ');
    if (First != std::string::npos) Found.insert(Anchor(Line.substr(First, Last - First + 1)));
  }
  return Found;
}

// The targets of a Markdown text's links, [text](TARGET), and of its
// <img src="TARGET">.
std::vector<std::string> LinkTargets(const std::string& Text) {
  std::vector<std::string> Targets;
  for (std::size_t At = Text.find("]("); At != std::string::npos; At = Text.find("](", At + 2)) {
    const std::size_t End = Text.find_first_of(") \n", At + 2);
    if (End != std::string::npos && Text[End] == ')') Targets.push_back(Text.substr(At + 2, End - At - 2));
  }
  for (std::size_t At = Text.find("<img "); At != std::string::npos; At = Text.find("<img ", At + 5)) {
    const std::size_t Src = Text.find("src=\"", At), Close = Text.find('>', At);
    if (Src == std::string::npos || Src > Close) continue;
    Targets.push_back(Text.substr(Src + 5, Text.find('"', Src + 5) - Src - 5));
  }
  return Targets;
}

// Every link of every Markdown file below Root that leads nowhere: a file
// that is not there, or a heading that its target does not have. Links to
// the web are left to the reader.
std::vector<std::string> BrokenLinks(const fs::path& Root, int& Followed) {
  std::vector<std::string> Broken;
  for (const auto& Entry : fs::recursive_directory_iterator(Root)) {
    if (Entry.path().extension() != ".md") continue;
    for (const std::string& Target : LinkTargets(ReadText(Entry.path()))) {
      if (Target.find("://") != std::string::npos || Target.starts_with("mailto:")) continue;
      ++Followed;
      const std::size_t Hash = Target.find('#');
      const std::string File = Target.substr(0, Hash);
      const fs::path Path = File.empty() ? Entry.path() : Entry.path().parent_path() / File;
      const std::string Where = fs::relative(Entry.path(), Root).string() + ": " + Target;
      if (!fs::is_regular_file(Path)) {
        Broken.push_back(Where + " (no such file)");
      } else if (Hash != std::string::npos && !Anchors(ReadText(Path)).contains(Target.substr(Hash + 1))) {
        Broken.push_back(Where + " (no such heading)");
      }
    }
  }
  return Broken;
}

class InstallTest : public ::testing::Test {
 protected:
  TempDir Scratch;
  fs::path Stage, Elsewhere;

  void SetUp() override {
    ASSERT_FALSE(Scratch.Path.empty());
    Stage = Scratch.Path / "stage";
    Elsewhere = Scratch.Path / "elsewhere";
    fs::create_directories(Elsewhere);
  }

  // Runs Words with the caller's environment less GRELT_PLUGIN, plus Extra.
  spawn::TRun Run(const std::vector<std::string>& Words, const std::vector<std::string>& Extra = {}) {
    std::vector<std::string> Own = Extra;
    Own.push_back("TMPDIR=" + Scratch.Path.string());
    const bool Names = std::any_of(Extra.begin(), Extra.end(), [](const std::string& E) {
      return E.rfind("GRELT_PLUGIN=", 0) == 0;
    });
    const std::vector<std::string> Drop = Names ? std::vector<std::string>{} : std::vector<std::string>{"GRELT_PLUGIN"};
    return spawn::Run(Words, spawn::Environment(Own, Drop), Scratch.Path, Elsewhere);
  }

  // Installs the build into Stage/usr, as a package build would.
  void Install() {
    const spawn::TRun Result =
        Run({GRELT_CMAKE, "--install", GRELT_BUILD_DIR, "--prefix", "/usr"}, {"DESTDIR=" + Stage.string()});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Out << Result.Err;
  }

  // The path after "library:" in grelt info's output.
  static std::string LibraryLine(const std::string& Out) {
    const std::size_t At = Out.find("library:");
    if (At == std::string::npos) return "";
    const std::size_t Start = Out.find_first_not_of(' ', At + 8);
    return Out.substr(Start, Out.find('\n', Start) - Start);
  }
};

TEST_F(InstallTest, InstalledGreltRunsItsDemoFromAnotherFolderWithoutPluginOption) {
  ASSERT_NO_FATAL_FAILURE(Install());
  // The tool, the plug-in, the C library with its header and pkg-config
  // file, the docs with the Blender add-on's zip beside them, and the Python
  // module (its tests check it); no test plug-in.
  std::vector<std::string> Files, PythonModule;
  for (const std::string& File : FilesBelow(Stage / "usr"))
    (File.find("/dist-packages/grelt/") != std::string::npos ? PythonModule : Files).push_back(File);
  EXPECT_FALSE(PythonModule.empty());
  ASSERT_GE(Files.size(), 10u) << ::testing::PrintToString(Files);
  EXPECT_EQ(Files[0], "bin/grelt");
  EXPECT_EQ(Files[1], "include/grelt_relief.h");
  const std::string LibraryFolder = Files[2].substr(0, Files[2].rfind('/') + 1);
  EXPECT_TRUE(LibraryFolder.starts_with("lib")) << Files[2];
  const std::vector<std::string> Libraries = {LibraryFolder + "libGrelt.so", LibraryFolder + "libgrelt-relief.so",
                                              LibraryFolder + "libgrelt-relief.so.1",
                                              LibraryFolder + "libgrelt-relief.so.1.0.0",
                                              LibraryFolder + "pkgconfig/grelt-relief.pc"};
  EXPECT_EQ(std::vector<std::string>(Files.begin() + 2, Files.begin() + 7), Libraries);
  EXPECT_EQ(Files[7], "share/doc/grelt/LICENSE");
  EXPECT_EQ(Files[8], "share/doc/grelt/README.md");
  for (std::size_t At = 9; At < Files.size(); ++At)
    EXPECT_TRUE(Files[At].starts_with("share/doc/grelt/docs/") ||
                (Files[At].starts_with("share/doc/grelt/grelt") && Files[At].ends_with(".zip")))
        << Files[At];
  EXPECT_NE(std::find(Files.begin(), Files.end(), "share/doc/grelt/docs/host.md"), Files.end());
  // Everything the installed documents link to is installed with them.
  int Followed = 0;
  const std::vector<std::string> Broken = BrokenLinks(Stage / "usr/share/doc/grelt", Followed);
  EXPECT_TRUE(Broken.empty()) << ::testing::PrintToString(Broken);
  EXPECT_GE(Followed, 10) << "the documents' links were not found";

  const std::string Grelt = (Stage / "usr/bin/grelt").string();
  const spawn::TRun Demo = Run({Grelt, "demo", "pictures"});
  ASSERT_EQ(Demo.ExitCode, 0) << Demo.Err;
  for (const char* Name : {"sphere.obj", "torus.png", "contact-sheet.png"})
    EXPECT_TRUE(fs::is_regular_file(Elsewhere / "pictures" / Name)) << Name;

  const spawn::TRun Info = Run({Grelt, "info"});
  ASSERT_EQ(Info.ExitCode, 0) << Info.Err;
  EXPECT_EQ(LibraryLine(Info.Out), (Stage / "usr" / Libraries[0]).string());
}

// The example of docs/library.md, built with the installed header and
// pkg-config file alone and run against the installed library.
TEST_F(InstallTest, TheExampleBuildsWithPkgConfigAndMakesARelief) {
  ASSERT_NO_FATAL_FAILURE(Install());
  fs::path PkgConfig;
  for (const std::string& File : FilesBelow(Stage / "usr"))
    if (File.ends_with("/pkgconfig/grelt-relief.pc")) PkgConfig = Stage / "usr" / fs::path(File).parent_path();
  ASSERT_FALSE(PkgConfig.empty());
  const std::vector<std::string> Where = {"PKG_CONFIG_PATH=" + PkgConfig.string()};
  const spawn::TRun Flags = Run({"/usr/bin/pkg-config", "--cflags", "--libs", "grelt-relief"}, Where);
  ASSERT_EQ(Flags.ExitCode, 0) << Flags.Err;
  const spawn::TRun LibraryFolder = Run({"/usr/bin/pkg-config", "--variable=libdir", "grelt-relief"}, Where);
  ASSERT_EQ(LibraryFolder.ExitCode, 0) << LibraryFolder.Err;
  EXPECT_TRUE(Flags.Out.find(Stage.string()) != std::string::npos) << Flags.Out;
  std::vector<std::string> Compile = {"/usr/bin/cc", "-std=c99", "-Wall", "-Wextra", "-Werror",
                                      (Stage / "usr/share/doc/grelt/docs/example/relief.c").string(), "-o",
                                      (Scratch.Path / "relief").string(), "-lm"};
  if (*GRELT_EXAMPLE_FLAGS != 0) Compile.push_back(GRELT_EXAMPLE_FLAGS);
  std::istringstream Words(Flags.Out);
  for (std::string Word; Words >> Word;) Compile.push_back(Word);
  std::string Folder = LibraryFolder.Out;
  Folder.erase(Folder.find_last_not_of('\n') + 1);
  Compile.push_back("-Wl,-rpath," + Folder);
  const spawn::TRun Built = Run(Compile);
  ASSERT_EQ(Built.ExitCode, 0) << Built.Out << Built.Err;
  const spawn::TRun Relief = Run({(Scratch.Path / "relief").string()});
  ASSERT_EQ(Relief.ExitCode, 0) << Relief.Err;
  EXPECT_TRUE(Relief.Out.starts_with("grelt-relief 1.0.0: 257 x 257 points, largest move ")) << Relief.Out;
}

TEST_F(InstallTest, MovedPrefixStillFindsItsPlugin) {
  ASSERT_NO_FATAL_FAILURE(Install());
  const fs::path Moved = Scratch.Path / "moved" / "opt";
  fs::create_directories(Moved.parent_path());
  fs::rename(Stage / "usr", Moved);
  const spawn::TRun Info = Run({(Moved / "bin/grelt").string(), "info"});
  ASSERT_EQ(Info.ExitCode, 0) << Info.Err;
  EXPECT_TRUE(LibraryLine(Info.Out).starts_with(Moved.string() + "/lib")) << Info.Out;
}

TEST_F(InstallTest, PluginOptionThenEnvironmentThenBesideThenLibraryFolder) {
  // A copy of the tool alone: nothing beside it, nothing in ../lib.
  const fs::path Lonely = Scratch.Path / "lonely" / "grelt";
  fs::create_directories(Lonely.parent_path());
  fs::copy_file(GRELT_HOST_PATH, Lonely);
  const spawn::TRun Missing = Run({Lonely.string(), "info"});
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_NE(Missing.Err.find("plug-in not found: looked for " + (Lonely.parent_path() / "libGrelt.so").string() +
                             " and " + (Scratch.Path / "lib").string()),
            std::string::npos)
      << Missing.Err;
  EXPECT_NE(Missing.Err.find("GRELT_PLUGIN"), std::string::npos) << Missing.Err;

  const spawn::TRun FromEnvironment = Run({Lonely.string(), "info"}, {"GRELT_PLUGIN=" GRELT_PLUGIN_PATH});
  ASSERT_EQ(FromEnvironment.ExitCode, 0) << FromEnvironment.Err;
  EXPECT_EQ(LibraryLine(FromEnvironment.Out), GRELT_PLUGIN_PATH);

  // --plugin wins over the variable; a variable naming nothing is an error.
  const spawn::TRun Both =
      Run({Lonely.string(), "info", "--plugin", GRELT_PLUGIN_PATH}, {"GRELT_PLUGIN=/nowhere/libGrelt.so"});
  ASSERT_EQ(Both.ExitCode, 0) << Both.Err;
  EXPECT_EQ(LibraryLine(Both.Out), GRELT_PLUGIN_PATH);
  const spawn::TRun Wrong = Run({GRELT_HOST_PATH, "info"}, {"GRELT_PLUGIN=/nowhere/libGrelt.so"});
  EXPECT_EQ(Wrong.ExitCode, 1);
  EXPECT_EQ(Wrong.Err, "grelt: plug-in not found: /nowhere/libGrelt.so (from GRELT_PLUGIN)\n");

  // An empty variable counts as unset: the plug-in beside the tool.
  const spawn::TRun Empty = Run({GRELT_HOST_PATH, "info"}, {"GRELT_PLUGIN="});
  ASSERT_EQ(Empty.ExitCode, 0) << Empty.Err;
  EXPECT_EQ(LibraryLine(Empty.Out), GRELT_PLUGIN_PATH);
}

TEST_F(InstallTest, CPackMakesADebAndATarball) {
  const fs::path Packages = Scratch.Path / "packages";
  const spawn::TRun Pack =
      Run({GRELT_CPACK, "--config", std::string(GRELT_BUILD_DIR) + "/CPackConfig.cmake", "-B", Packages.string()});
  ASSERT_EQ(Pack.ExitCode, 0) << Pack.Out << Pack.Err;
  fs::path Deb, Tarball;
  for (const auto& Entry : fs::directory_iterator(Packages)) {
    if (Entry.path().extension() == ".deb") Deb = Entry.path();
    if (Entry.path().string().ends_with(".tar.gz")) Tarball = Entry.path();
  }
  ASSERT_FALSE(Deb.empty());
  ASSERT_FALSE(Tarball.empty());
  const spawn::TRun DebFiles = Run({"/usr/bin/dpkg-deb", "--contents", Deb.string()});
  ASSERT_EQ(DebFiles.ExitCode, 0) << DebFiles.Err;
  EXPECT_NE(DebFiles.Out.find(" ./usr/bin/grelt\n"), std::string::npos) << DebFiles.Out;
  EXPECT_NE(DebFiles.Out.find("/libGrelt.so\n"), std::string::npos) << DebFiles.Out;
  EXPECT_NE(DebFiles.Out.find("/libgrelt-relief.so.1.0.0\n"), std::string::npos) << DebFiles.Out;
  EXPECT_NE(DebFiles.Out.find(" ./usr/include/grelt_relief.h\n"), std::string::npos) << DebFiles.Out;
  EXPECT_NE(DebFiles.Out.find("/pkgconfig/grelt-relief.pc\n"), std::string::npos) << DebFiles.Out;
  EXPECT_NE(DebFiles.Out.find(" ./usr/share/doc/grelt/docs/host.md\n"), std::string::npos) << DebFiles.Out;
  const spawn::TRun Depends = Run({"/usr/bin/dpkg-deb", "--field", Deb.string(), "Depends"});
  EXPECT_NE(Depends.Out.find("libpng"), std::string::npos) << Depends.Out;
  // The C library's threads.
  EXPECT_NE(Depends.Out.find("libtbb"), std::string::npos) << Depends.Out;
  // grelt view reads three.js from it at start.
  EXPECT_NE(Depends.Out.find("libjs-three"), std::string::npos) << Depends.Out;
  // Its server library is header-only: nothing of it to depend on.
  EXPECT_EQ(Depends.Out.find("boost"), std::string::npos) << Depends.Out;
  // The Python module it installs runs under python3 with NumPy.
  const spawn::TRun Recommends = Run({"/usr/bin/dpkg-deb", "--field", Deb.string(), "Recommends"});
  EXPECT_EQ(Recommends.Out, "python3, python3-numpy\n");
  EXPECT_NE(DebFiles.Out.find(" ./usr/share/doc/grelt/LICENSE\n"), std::string::npos) << DebFiles.Out;
  const spawn::TRun TarFiles = Run({"/bin/tar", "--list", "--gzip", "--file", Tarball.string()});
  ASSERT_EQ(TarFiles.ExitCode, 0) << TarFiles.Err;
  EXPECT_NE(TarFiles.Out.find("/bin/grelt\n"), std::string::npos) << TarFiles.Out;
  EXPECT_NE(TarFiles.Out.find("/libGrelt.so\n"), std::string::npos) << TarFiles.Out;
}

}  // namespace
