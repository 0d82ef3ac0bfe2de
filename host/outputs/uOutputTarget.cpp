#include "outputs/uOutputTarget.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "base/uHostError.h"

namespace {

// The kernel's protected_symlinks rule, applied whatever the system's
// setting: a link in a sticky world-writable folder (/tmp) is followed only
// by its owner, or when the folder's owner also owns the link. Resolving
// links ourselves, we would otherwise follow what the kernel refuses.
bool ProtectedLink(const std::string& Link, const struct stat& LinkInfo) {
  struct stat Folder;
  if (stat(FolderOf(Link).c_str(), &Folder) != 0) return false;
  const bool StickyShared = (Folder.st_mode & S_ISVTX) && (Folder.st_mode & S_IWOTH);
  return StickyShared && LinkInfo.st_uid != geteuid() && LinkInfo.st_uid != Folder.st_uid;
}

// Replacing goes through a rename, which a file's own permissions do not
// stop; a file without write permission for us (or none at all, as root
// sees it) is taken as one the user wants kept.
bool ReadOnly(const std::string& Path, const struct stat& Info) {
  if ((Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return access(Path.c_str(), W_OK) != 0 && errno == EACCES;
}

// A terminal, to which binary data is never written.
bool IsTerminal(const std::string& Path) {
  const int File = open(Path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (File < 0) return false;
  const bool Terminal = isatty(File) != 0;
  close(File);
  return Terminal;
}

[[noreturn]] void BinaryToTerminal(const std::string& Option, const std::string& Path) {
  RuntimeError(Option + " " + Path + " would write binary data to a terminal; give a file name, or send " +
               (Path == "-" ? "standard output" : "it") + " to a file or a pipe (" + Option + " - > FILE)");
}

}  // namespace

std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string BaseOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

void CannotWrite(const std::string& Path, const std::string& Reason) {
  RuntimeError("cannot write " + Path + ": " + Reason);
}

std::string FileIdentity(const std::string& Path) {
  struct stat Info;
  if (stat(Path.c_str(), &Info) == 0)
    return "inode " + std::to_string(Info.st_dev) + ":" + std::to_string(Info.st_ino);
  char Real[PATH_MAX];
  if (realpath(FolderOf(Path).c_str(), Real) == nullptr) return "path " + Path;
  return "path " + std::string(Real) + "/" + BaseOf(Path);
}

TOutputTarget ResolveOutput(const std::string& Option, const std::string& Path, bool Binary, bool ReplaceReadOnly) {
  TOutputTarget Target;
  if (Path == "-") {
    if (Binary && isatty(STDOUT_FILENO)) BinaryToTerminal(Option, Path);
    Target.Kind = TOutputKind::StandardOutput;
    Target.Key = "standard output";
    return Target;
  }
  if (Path.empty() || Path.back() == '/') RuntimeError("cannot write '" + Path + "': not a file name");

  // Follow symbolic links to the file they lead to, which may not exist yet.
  // A stream is opened through its links as they stand: /dev/stdout leads to
  // a pipe that has no name to follow.
  std::string Final = Path;
  struct stat Through;
  const bool Stream = stat(Path.c_str(), &Through) == 0 && (S_ISCHR(Through.st_mode) || S_ISFIFO(Through.st_mode));
  if (Stream) Target.Kind = TOutputKind::Stream;
  if (Stream && Binary && S_ISCHR(Through.st_mode) && IsTerminal(Path)) BinaryToTerminal(Option, Path);
  for (int Hop = 0; !Stream; ++Hop) {
    if (Hop > 40) CannotWrite(Path, std::strerror(ELOOP));
    struct stat Info;
    if (lstat(Final.c_str(), &Info) != 0) {
      if (errno != ENOENT) CannotWrite(Path, std::strerror(errno));
      break;
    }
    if (S_ISLNK(Info.st_mode)) {
      if (ProtectedLink(Final, Info))
        CannotWrite(Path, "a symbolic link of another user in a sticky world-writable folder, which the "
                          "kernel does not follow for us (protected_symlinks)");
      char Link[PATH_MAX];
      const ssize_t Length = readlink(Final.c_str(), Link, sizeof Link - 1);
      if (Length < 0) CannotWrite(Path, std::strerror(errno));
      const std::string Next(Link, static_cast<std::size_t>(Length));
      Final = Next.front() == '/' ? Next : FolderOf(Final) + "/" + Next;
      continue;
    }
    Target.Exists = true;
    if (S_ISDIR(Info.st_mode)) CannotWrite(Path, std::strerror(EISDIR));
    if (S_ISCHR(Info.st_mode) || S_ISFIFO(Info.st_mode))
      Target.Kind = TOutputKind::Stream;
    else if (!S_ISREG(Info.st_mode))
      CannotWrite(Path, "not a regular file, character device or FIFO");
    Target.Mode = Info.st_mode & 07777;
    if (Target.Kind == TOutputKind::File && !ReplaceReadOnly && ReadOnly(Final, Info))
      CannotWrite(Path, "the file is read-only (--force replaces it)");
    break;
  }
  Target.Final = Final;
  Target.Key = FileIdentity(Final);
  return Target;
}
