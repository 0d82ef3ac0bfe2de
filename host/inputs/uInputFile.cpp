/*
 * Opens Path read-only and non-blocking, so a FIFO cannot stall the open, and keeps the descriptor
 * only when fstat shows a regular file.
 */
#include "inputs/uInputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/uHostError.h"

int OpenRegularFile(const std::string& What, const std::string& Path, struct stat& Info) {
  const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (File < 0) RuntimeError("cannot read " + What + " " + Path + ": " + std::strerror(errno));
  if (fstat(File, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    close(File);
    RuntimeError("cannot read " + What + " " + Path + ": not a regular file");
  }
  return File;
}
