#include "settings/uSettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace {

bool IsRegularFile(const struct stat& Info) { return S_ISREG(Info.st_mode); }

// Reads to the end rather than trusting st_size: some regular files report
// a size of 0 and still have content.
bool ReadToEnd(int Descriptor, std::string& Content) {
  char Chunk[16384];
  for (;;) {
    const ssize_t Count = read(Descriptor, Chunk, sizeof Chunk);
    if (Count == 0) return true;
    if (Count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Content.append(Chunk, static_cast<std::size_t>(Count));
  }
}

std::string ReadOpenFile(int Descriptor) {
  struct stat Info;
  // The path may have been swapped between the check and the open.
  if (fstat(Descriptor, &Info) != 0 || !IsRegularFile(Info)) return {};
  std::string Content;
  try {
    if (Info.st_size > 0) Content.reserve(static_cast<std::size_t>(Info.st_size));
    if (!ReadToEnd(Descriptor, Content)) return {};
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }
  return Content;
}

}  // namespace

std::string ReadSettingsFile(const std::string& Path) {
  // An embedded NUL would silently name a different file.
  if (Path.empty() || Path.find('\0') != std::string::npos) return {};
  struct stat Info;
  if (stat(Path.c_str(), &Info) != 0 || !IsRegularFile(Info)) return {};

  const int Descriptor = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  std::string Content;
  if (Descriptor >= 0) {
    Content = ReadOpenFile(Descriptor);
    close(Descriptor);
  }
  return Content;
}
