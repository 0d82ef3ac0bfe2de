#include "outputs/uOutputs.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "base/uCleanup.h"
#include "base/uHostError.h"

namespace {

enum class TKind { File, Stream, StandardOutput };

std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string BaseOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

[[noreturn]] void CannotWrite(const std::string& Path, const std::string& Reason) {
  RuntimeError("cannot write " + Path + ": " + Reason);
}

// A new file gets the usual permissions; a replaced one keeps its own.
mode_t NewFileMode() {
  const mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

// One file, however it was named: device and inode when it exists, else the
// real path of its folder and its name.
std::string Identity(const std::string& Path) {
  struct stat Info;
  if (stat(Path.c_str(), &Info) == 0)
    return "inode " + std::to_string(Info.st_dev) + ":" + std::to_string(Info.st_ino);
  char Real[PATH_MAX];
  if (realpath(FolderOf(Path).c_str(), Real) == nullptr) return "path " + Path;
  return "path " + std::string(Real) + "/" + BaseOf(Path);
}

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

bool ReaderGone(int Descriptor, int Error) {
  if (Error == EPIPE) return true;
  struct stat Info;
  if (fstat(Descriptor, &Info) != 0 || !S_ISFIFO(Info.st_mode)) return false;
  // The write end of a pipe without a reader polls as an error.
  pollfd Poll{Descriptor, POLLOUT, 0};
  return poll(&Poll, 1, 0) == 1 && (Poll.revents & POLLERR) != 0;
}

struct TOutputSet::TOutput {
  std::string Option;
  std::string Path;   // as given
  std::string Final;  // after following symbolic links
  std::string Key;    // Identity
  TKind Kind = TKind::File;
  mode_t Mode = 0;
  std::string Temporary;
  int Slot = -1;
  std::FILE* Stream = nullptr;
  bool Renamed = false;
  TOutputWriter Writer;
};

TOutputSet::TOutputSet() = default;

TOutputSet::~TOutputSet() {
  for (const auto& Output : Outputs) {
    if (Output->Stream != nullptr && Output->Kind == TKind::File) std::fclose(Output->Stream);
    if (!Output->Temporary.empty() && !Output->Renamed) unlink(Output->Temporary.c_str());
    ForgetTemporary(Output->Slot);
  }
}

void TOutputSet::AddInput(const std::string& Option, const std::string& Path) {
  struct stat Info;
  if (stat(Path.c_str(), &Info) != 0) return;
  InputKeys.emplace_back(Option, Identity(Path));
}

void TOutputSet::Claim(const std::string& Option, const std::string& Path, bool Binary) {
  auto Output = std::make_unique<TOutput>();
  Output->Option = Option;
  Output->Path = Path;
  if (Path == "-") {
    if (Binary && isatty(STDOUT_FILENO)) BinaryToTerminal(Option, Path);
    Output->Kind = TKind::StandardOutput;
    Output->Key = "standard output";
    for (const auto& Other : Outputs)
      if (Other->Kind == TKind::StandardOutput)
        UsageError(Option + " and " + Other->Option + " both write to standard output (-); one may");
    Outputs.push_back(std::move(Output));
    return;
  }
  if (Path.empty() || Path.back() == '/') RuntimeError("cannot write '" + Path + "': not a file name");

  // Follow symbolic links to the file they lead to, which may not exist yet.
  // A stream is opened through its links as they stand: /dev/stdout leads to
  // a pipe that has no name to follow.
  std::string Final = Path;
  bool Exists = false;
  struct stat Through;
  const bool Stream = stat(Path.c_str(), &Through) == 0 && (S_ISCHR(Through.st_mode) || S_ISFIFO(Through.st_mode));
  if (Stream) Output->Kind = TKind::Stream;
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
      char Target[PATH_MAX];
      const ssize_t Length = readlink(Final.c_str(), Target, sizeof Target - 1);
      if (Length < 0) CannotWrite(Path, std::strerror(errno));
      const std::string Next(Target, static_cast<std::size_t>(Length));
      Final = Next.front() == '/' ? Next : FolderOf(Final) + "/" + Next;
      continue;
    }
    Exists = true;
    if (S_ISDIR(Info.st_mode)) CannotWrite(Path, std::strerror(EISDIR));
    if (S_ISCHR(Info.st_mode) || S_ISFIFO(Info.st_mode))
      Output->Kind = TKind::Stream;
    else if (!S_ISREG(Info.st_mode))
      CannotWrite(Path, "not a regular file, character device or FIFO");
    Output->Mode = Info.st_mode & 07777;
    if (Output->Kind == TKind::File && !ReplaceReadOnly && ReadOnly(Final, Info))
      CannotWrite(Path, "the file is read-only (--force replaces it)");
    break;
  }
  Output->Final = Final;
  Output->Key = Identity(Final);
  for (const auto& [Input, Key] : InputKeys)
    if (Key == Output->Key) UsageError(Option + " " + Path + " is the file " + Input + " reads");
  for (const auto& Other : Outputs)
    if (Other->Key == Output->Key)
      UsageError(Option + " and " + Other->Option + " name the same file " + Path);

  if (Output->Kind == TKind::File) {
    std::string Pattern = FolderOf(Final) + "/." + BaseOf(Final) + ".XXXXXX";
    const int File = MakeTemporaryFile(Pattern, Output->Slot);
    if (File < 0) CannotWrite(Path, std::strerror(errno));
    Output->Temporary = Pattern;
    fchmod(File, Exists ? Output->Mode : NewFileMode());
    Output->Stream = fdopen(File, "wb");
    if (Output->Stream == nullptr) {
      const int Error = errno;
      close(File);
      unlink(Pattern.c_str());
      ForgetTemporary(Output->Slot);
      CannotWrite(Path, std::strerror(Error));
    }
  }
  Outputs.push_back(std::move(Output));
}

TOutputSet::TOutput& TOutputSet::Find(const std::string& Path) {
  for (const auto& Output : Outputs)
    if (Output->Path == Path) return *Output;
  RuntimeError("output " + Path + " was never claimed");
}

void TOutputSet::Set(const std::string& Path, TOutputWriter Writer) { Find(Path).Writer = std::move(Writer); }

namespace {

// Where standard output goes, when that is a stream (/dev/stdout, a FIFO that
// is also the standard output): its identity, else nothing.
std::string StandardOutputKey() {
  struct stat Info;
  return fstat(STDOUT_FILENO, &Info) == 0 && (S_ISFIFO(Info.st_mode) || S_ISCHR(Info.st_mode))
             ? "inode " + std::to_string(Info.st_dev) + ":" + std::to_string(Info.st_ino)
             : "";
}

bool GoesToStandardOutput(const TOutputSet::TOutput& Output, const std::string& Own);

}  // namespace

bool TOutputSet::UsesStandardOutput() const {
  const std::string Own = StandardOutputKey();
  for (const auto& Output : Outputs)
    if (GoesToStandardOutput(*Output, Own)) return true;
  return false;
}

std::vector<TWrittenOutput> TOutputSet::Written() const {
  std::vector<TWrittenOutput> List;
  for (const auto& Output : Outputs) List.push_back({Output->Option, Output->Path});
  return List;
}

namespace {

bool GoesToStandardOutput(const TOutputSet::TOutput& Output, const std::string& Own) {
  return Output.Kind == TKind::StandardOutput || (Output.Kind == TKind::Stream && !Own.empty() && Output.Key == Own);
}

// Runs the writer and flushes; Close closes the stream too, and Stream is
// null once it is closed, whatever happened. Standard output whose reader
// has gone ends the run quietly.
void WriteStream(TOutputSet::TOutput& Output, std::FILE*& Stream, bool Close) {
  errno = 0;
  try {
    if (Output.Writer) Output.Writer(Stream);
  } catch (...) {
    if (Close) std::fclose(std::exchange(Stream, nullptr));
    throw;
  }
  const bool Flushed = std::fflush(Stream) == 0 && std::ferror(Stream) == 0;
  const int Error = errno != 0 ? errno : EIO;
  const bool Gone = !Flushed && GoesToStandardOutput(Output, StandardOutputKey()) &&
                    ReaderGone(fileno(Stream), Error);
  const bool Closed = !Close || std::fclose(std::exchange(Stream, nullptr)) == 0;
  if (Gone) QuietBrokenPipe();
  if (!Flushed || !Closed) CannotWrite(Output.Path, std::strerror(Flushed ? errno : Error));
}

}  // namespace

void TOutputSet::Commit() {
  for (const auto& Output : Outputs) {
    if (Output->Kind == TKind::File) WriteStream(*Output, Output->Stream, true);
  }
  for (const auto& Output : Outputs) {
    if (Output->Kind == TKind::StandardOutput) {
      std::FILE* Stream = stdout;
      WriteStream(*Output, Stream, false);
    }
    if (Output->Kind != TKind::Stream) continue;
    // No O_CREAT: the device or FIFO must still be there, and nothing else.
    const int File = open(Output->Final.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (File < 0) CannotWrite(Output->Path, std::strerror(errno));
    struct stat Info;
    if (fstat(File, &Info) != 0 || !(S_ISCHR(Info.st_mode) || S_ISFIFO(Info.st_mode))) {
      close(File);
      CannotWrite(Output->Path, "no longer a character device or FIFO");
    }
    std::FILE* Stream = fdopen(File, "wb");
    if (Stream == nullptr) {
      const int Error = errno;
      close(File);
      CannotWrite(Output->Path, std::strerror(Error));
    }
    WriteStream(*Output, Stream, true);
  }
  for (const auto& Output : Outputs) {
    if (Output->Kind != TKind::File) continue;
    if (std::rename(Output->Temporary.c_str(), Output->Final.c_str()) != 0)
      CannotWrite(Output->Path, std::strerror(errno));
    Output->Renamed = true;
    ForgetTemporary(Output->Slot);
    Output->Slot = -1;
  }
}
