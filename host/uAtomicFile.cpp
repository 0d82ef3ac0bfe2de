/*
 * Writes a file through a hidden temporary beside its target. The constructor makes '.NAME.XXXXXX'
 * in the target's folder with mkstemp, and callers write through Stream. Commit closes the stream
 * and renames the temporary over the target. Unless Commit has finished, the destructor removes
 * the temporary, so a failure anywhere leaves the target as it was.
 */
#include "uAtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "uHostError.h"

namespace {

std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  // 'out.png' gives '.', '/x' gives '/', and 'a/b/c' gives 'a/b'.
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string BaseOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// mkstemp makes the file private; an output file gets the usual permissions.
mode_t OutputMode() {
  // The umask can only be read by setting it, so it is set to 0 and restored at once; with a umask
  // of 022 this gives 0644.
  const mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

[[noreturn]] void CannotWrite(const std::string& Path, int Error) {
  RuntimeError("cannot write " + Path + ": " + std::strerror(Error));
}

}  // namespace

TAtomicFile::TAtomicFile(const std::string& Path) : Target(Path) {
  // A trailing slash would leave BaseOf empty.
  if (Path.empty() || Path.back() == '/') RuntimeError("cannot write '" + Path + "': not a file name");
  std::string Pattern = FolderOf(Path) + "/." + BaseOf(Path) + ".XXXXXX";
  std::vector<char> Buffer(Pattern.begin(), Pattern.end());
  Buffer.push_back(0);
  const int File = mkstemp(Buffer.data());
  if (File < 0) CannotWrite(Path, errno);
  Temporary = Buffer.data();
  fchmod(File, OutputMode());
  Stream = fdopen(File, "wb");
  if (Stream == nullptr) {
    const int Error = errno;
    close(File);
    unlink(Temporary.c_str());
    CannotWrite(Path, Error);
  }
}

void TAtomicFile::Commit() {
  const bool Written = std::ferror(Stream) == 0;
  // errno is saved before fclose can overwrite it, so a write error is reported with its own
  // cause.
  const int Error = errno;
  const bool Closed = std::fclose(Stream) == 0;
  Stream = nullptr;
  if (!Written || !Closed) CannotWrite(Target, Written ? errno : Error);
  // The temporary is in the target's folder, so the rename replaces the target in one step.
  if (std::rename(Temporary.c_str(), Target.c_str()) != 0) CannotWrite(Target, errno);
  Committed = true;
}

TAtomicFile::~TAtomicFile() {
  if (Stream != nullptr) std::fclose(Stream);
  if (!Committed) unlink(Temporary.c_str());
}

void WriteFileAtomically(const std::string& Path, const void* Bytes, std::size_t Size) {
  TAtomicFile File(Path);
  // A short write sets the stream's error flag, which Commit checks.
  std::fwrite(Bytes, 1, Size, File.Stream);
  File.Commit();
}
