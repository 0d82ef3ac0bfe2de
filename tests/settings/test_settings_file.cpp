// What the settings read does with the file system: which paths it reads, that it never
// blocks on one, and that it leaves every file as it was.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/uSettings.h"
#include "settings_files.h"

namespace {

namespace fs = std::filesystem;

// What the file at Path gives, worked out in a child.
std::optional<TSettings> ReadInChild(const std::string& Path) {
  // InChild gives no value when the child returns none, which ExpectDefaults reports as a read
  // that never returned.
  return InChild<TSettings>([&] { return ReadFile(Path); });
}

class SettingsFile : public testing::Test {
 protected:
  TempDir Dir;

  void ExpectDefaults(const std::string& Path) {
    const std::optional<TSettings> Loaded = ReadInChild(Path);
    // ASSERT leaves only this helper, so the caller's loop goes on to the next path.
    ASSERT_TRUE(Loaded.has_value()) << "the read did not return for " << Path;
    EXPECT_EQ(*Loaded, DefaultSettings) << Path;
  }
};

TEST_F(SettingsFile, ReadsTheFileAtThePath) {
  const std::optional<TSettings> Loaded =
      ReadInChild(Dir.Write("a.ini", "[Setup]\nGreltScale=5\n"));
  ASSERT_TRUE(Loaded.has_value());
  EXPECT_EQ(Loaded->Scale, 5);
  // A key missing from the file keeps its default.
  EXPECT_EQ(Loaded->Height, HeightRule.Default);
}

TEST_F(SettingsFile, AnythingButAReadableRegularFileGivesDefaults) {
  const fs::path Fifo = Dir.Path / "fifo";
  // Opening a FIFO for reading blocks until a writer appears, and none ever does.
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  const fs::path Dangling = Dir.Path / "dangling";
  fs::create_symlink(Dir.Path / "nowhere.ini", Dangling);
  const fs::path LinkToFifo = Dir.Path / "link-to-fifo";
  fs::create_symlink(Fifo, LinkToFifo);
  const fs::path LinkToDevZero = Dir.Path / "link-to-zero";
  // /dev/zero never ends, so a read to end of file would never finish.
  fs::create_symlink("/dev/zero", LinkToDevZero);
  const fs::path LinkLoop = Dir.Path / "loop-a";
  fs::create_symlink(Dir.Path / "loop-b", LinkLoop);
  // Each link points at the other, so resolving either fails with too many levels of links.
  fs::create_symlink(LinkLoop, Dir.Path / "loop-b");
  // This one name is longer than any name or path limit, so the path cannot even be looked up.
  const fs::path TooLong = Dir.Path / std::string(70000, 'x');

  const fs::path Socket = Dir.Path / "socket";
  const int Listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  // The strcpy below needs room for the path and its terminating NUL in the fixed sun_path array.
  ASSERT_LT(Socket.string().size(), sizeof Address.sun_path);
  std::strcpy(Address.sun_path, Socket.c_str());
  // Once bound, the socket exists as a file of socket type, which open refuses.
  ASSERT_EQ(bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);

  for (const std::string& Path :
       {std::string(), (Dir.Path / "missing.ini").string(), Dir.Path.string(), Fifo.string(),
        Dangling.string(), LinkToFifo.string(), LinkToDevZero.string(), LinkLoop.string(),
        TooLong.string(), Socket.string(), std::string("/dev/zero"), std::string("/dev/null"),
        (Dir.Path / "missing" / "a.ini").string()}) {
    ExpectDefaults(Path);
  }
  close(Listener);
}

// Root reads through any permission bits, so the kernel's own unreadable
// file stands in for one: /proc/self/mem opens but fails at offset 0.
TEST_F(SettingsFile, ARegularFileThatCannotBeReadGivesDefaults) {
  if (fs::exists("/proc/self/mem")) ExpectDefaults("/proc/self/mem");

  const std::string Locked = Dir.Write("locked.ini", "[Setup]\nGreltScale=5\n");
  ASSERT_EQ(chmod(Locked.c_str(), 0), 0);
  if (geteuid() != 0) ExpectDefaults(Locked);
}

TEST_F(SettingsFile, FollowsSymbolicLinks) {
  const fs::path Target = Dir.Write("target.ini", "[Setup]\nGreltScale=6\n");
  const fs::path Link = Dir.Path / "link.ini";
  fs::create_symlink(Target, Link);
  const std::optional<TSettings> Loaded = ReadInChild(Link.string());
  ASSERT_TRUE(Loaded.has_value());
  EXPECT_EQ(Loaded->Scale, 6);
}

TEST_F(SettingsFile, FindsAPathWithCharactersBeyondAscii) {
  // U+00E9 and U+1D11E (outside the Basic Multilingual Plane), in UTF-8.
  const fs::path Folder = Dir.Path / "r\xC3\xA9glages \xF0\x9D\x84\x9E";
  fs::create_directory(Folder);
  // The read must hand these UTF-8 bytes to the file system unchanged to find the file.
  const std::string Path = (Folder / "\xF0\x9D\x84\x9E.ini").string();
  std::ofstream(Path) << "[Setup]\nGreltScale=7\n";
  EXPECT_EQ(ReadFile(Path).Scale, 7);
}

TEST_F(SettingsFile, ARelativePathIsTakenFromTheCurrentDirectory) {
  Dir.Write("relative.ini", "[Setup]\nGreltScale=8\n");
  const fs::path Before = fs::current_path();
  // current_path is process-wide: the read runs in this process, not a child, and the directory is
  // put back before the check so later tests start where they did.
  fs::current_path(Dir.Path);
  const TSettings Read = ReadFile("relative.ini");
  fs::current_path(Before);
  EXPECT_EQ(Read.Scale, 8);
}

TEST_F(SettingsFile, LeavesTheFileAsItWas) {
  // CRLF line ends and a comma decimal: anything rewritten in another form would change these
  // bytes.
  const std::string Content = "[Setup]\r\nGreltHeight=40\r\nGreltPers=0,5\r\n";
  const std::string Path = Dir.Write("settings.ini", Content);
  // Times far in the past with distinct nanoseconds; flags 0 make utimensat follow links and set
  // both.
  const timespec Past[2] = {{1000000000, 123456789}, {1000000000, 987654321}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), Past, 0), 0);
  struct stat Before;
  ASSERT_EQ(stat(Path.c_str(), &Before), 0);

  EXPECT_EQ(ReadFile(Path).Height, 40);

  struct stat After;
  ASSERT_EQ(stat(Path.c_str(), &After), 0);
  // Access time is left out, since reading may update it depending on mount options.
  EXPECT_EQ(After.st_mtim.tv_sec, Before.st_mtim.tv_sec);
  EXPECT_EQ(After.st_mtim.tv_nsec, Before.st_mtim.tv_nsec);
  EXPECT_EQ(After.st_mode, Before.st_mode);
  std::ifstream In(Path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), Content);
}

TEST_F(SettingsFile, CreatesNothingWhereNoFileWas) {
  const fs::path Empty = Dir.Path / "empty";
  fs::create_directory(Empty);
  // The second path's parent does not exist either; is_empty proves that neither the file nor sub
  // was created.
  ReadFile((Empty / "settings.ini").string());
  ReadFile((Empty / "sub" / "settings.ini").string());
  EXPECT_TRUE(fs::is_empty(Empty));
}

}  // namespace
