/*
 * Creates, loads and writes the surface-grid record as exactly SurfaceGridKnownSize raw bytes.
 * LoadRecord checks the file's size before it reads anything, reads straight into Grid, and checks
 * the counts only after the read, so a failed load may leave Grid partly overwritten.
 */
#include "inputs/uRecordFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/uHostError.h"
#include "inputs/uInputFile.h"

std::unique_ptr<TSurfaceGrid> NewGrid() { return std::make_unique<TSurfaceGrid>(); }

void LoadRecord(const std::string& Path, TSurfaceGrid& Grid) {
  struct stat Info;
  const int File = OpenRegularFile("record", Path, Info);
  // The size is checked before any byte reaches Grid; a file of the wrong size leaves Grid
  // untouched.
  if (static_cast<std::size_t>(Info.st_size) != SurfaceGridKnownSize) {
    close(File);
    RuntimeError("record " + Path + " has " + std::to_string(Info.st_size) + " bytes, expected " +
                 std::to_string(SurfaceGridKnownSize));
  }
  auto* Bytes = reinterpret_cast<unsigned char*>(&Grid);
  std::size_t Done = 0;
  // read may return fewer bytes than asked for, so the loop goes on. It retries after EINTR, and
  // it takes a return of 0, a file that ended early, as EIO.
  while (Done < SurfaceGridKnownSize) {
    const ssize_t Got = read(File, Bytes + Done, SurfaceGridKnownSize - Done);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) {
      const int Error = Got < 0 ? errno : EIO;
      close(File);
      RuntimeError("cannot read record " + Path + ": " + std::strerror(Error));
    }
    Done += static_cast<std::size_t>(Got);
  }
  close(File);
  // The counts are checked only after the file is closed; the error message reports them as they
  // were read.
  if (!GridCountsValid(Grid))
    RuntimeError("record " + Path + " has NumU " + std::to_string(Grid.NumU) + " and NumV " +
                 std::to_string(Grid.NumV) + ", expected 2 to 257 each");
}

void WriteRecord(std::FILE* Out, const TSurfaceGrid& Grid) {
  std::fwrite(&Grid, 1, SurfaceGridKnownSize, Out);
}
