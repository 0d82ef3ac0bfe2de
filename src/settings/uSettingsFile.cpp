// Files of 2 GiB and more open and read on 32-bit builds too.
#define _FILE_OFFSET_BITS 64

#include "settings/uSettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "settings/uSettingsScan.h"

namespace {

// Reads to the end rather than trusting st_size: some regular files report
// a size of 0 and still have content.
bool ReadToEnd(int Descriptor, std::string& Content) {
  char Chunk[4096];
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

}  // namespace

std::string ReadSettingsFile(const std::string& Path) {
  const int Descriptor = OpenSettingsFile(Path);
  if (Descriptor < 0) return {};
  std::string Content;
  try {
    struct stat Info;
    if (fstat(Descriptor, &Info) == 0 && Info.st_size > 0) Content.reserve(static_cast<std::size_t>(Info.st_size));
    if (!ReadToEnd(Descriptor, Content)) Content.clear();
  } catch (const std::bad_alloc&) {
    Content = std::string();
  } catch (const std::length_error&) {
    Content = std::string();
  }
  close(Descriptor);
  return Content;
}
