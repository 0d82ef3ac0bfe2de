/*
 * Writes one output's content to a stdio stream and classifies the failure: a reader gone from
 * standard output ends quietly, any other flush or close error becomes CannotWrite naming the
 * path. StandardOutputKey gives the same "inode dev:ino" form as FileIdentity, so outputs can be
 * matched against standard output.
 */
#include "outputs/uOutputStream.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/uHostError.h"
#include "outputs/uOutputTarget.h"

bool ReaderGone(int Descriptor, int Error) {
  if (Error == EPIPE) return true;
  struct stat Info;
  if (fstat(Descriptor, &Info) != 0 || !S_ISFIFO(Info.st_mode)) return false;
  // The write end of a pipe without a reader polls as an error.
  pollfd Poll{Descriptor, POLLOUT, 0};
  return poll(&Poll, 1, 0) == 1 && (Poll.revents & POLLERR) != 0;
}

std::string StandardOutputKey() {
  struct stat Info;
  return fstat(STDOUT_FILENO, &Info) == 0 && (S_ISFIFO(Info.st_mode) || S_ISCHR(Info.st_mode))
             ? "inode " + std::to_string(Info.st_dev) + ":" + std::to_string(Info.st_ino)
             : "";
}

void WriteStream(const TOutputWriter& Writer, const std::string& Path, bool ToStandardOutput, std::FILE*& Stream,
                 bool Close) {
  errno = 0;
  try {
    if (Writer) Writer(Stream);
  } catch (...) {
    if (Close) std::fclose(std::exchange(Stream, nullptr));
    throw;
  }
  const bool Flushed = std::fflush(Stream) == 0 && std::ferror(Stream) == 0;
  // errno was cleared before the writer ran, so a flush that fails without setting errno is
  // reported as EIO.
  const int Error = errno != 0 ? errno : EIO;
  const bool Gone = !Flushed && ToStandardOutput && ReaderGone(fileno(Stream), Error);
  // The stream is closed before any error is raised, so with Close set Stream is null on every
  // path.
  const bool Closed = !Close || std::fclose(std::exchange(Stream, nullptr)) == 0;
  if (Gone) QuietBrokenPipe();
  // When only fclose failed, errno now holds its error; otherwise the saved flush error is
  // reported.
  if (!Flushed || !Closed) CannotWrite(Path, std::strerror(Flushed ? errno : Error));
}
