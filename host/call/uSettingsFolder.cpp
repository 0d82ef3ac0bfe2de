#include "call/uSettingsFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/uCleanup.h"
#include "base/uHostError.h"
#include "inputs/uSettingsWriter.h"

namespace {

std::string TempRoot() {
  const char* Root = std::getenv("TMPDIR");
  return Root != nullptr && *Root != 0 ? Root : "/tmp";
}

void WriteAll(int File, const std::string& Text, const std::string& Path) {
  std::size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t Wrote = write(File, Text.data() + Done, Text.size() - Done);
    if (Wrote < 0 && errno == EINTR) continue;
    if (Wrote <= 0) RuntimeError("cannot write settings file " + Path + ": " + std::strerror(errno));
    Done += static_cast<std::size_t>(Wrote);
  }
}

// Writes Values into the file at Path, opened with Flags; false with errno
// set when it could not be opened, an error when it could not be written.
bool WriteSettings(const std::string& Path, int Flags, const TSettingsValues& Values) {
  const int File = open(Path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | Flags, 0600);
  if (File < 0) return false;
  try {
    WriteAll(File, FormatSettingsFile(Values), Path);
  } catch (...) {
    close(File);
    throw;
  }
  if (close(File) != 0) RuntimeError("cannot write settings file " + Path + ": " + std::strerror(errno));
  return true;
}

}  // namespace

TSettingsFolder::TSettingsFolder(const TSettingsValues& Values) {
  Folder = TempRoot() + "/grelt.XXXXXX";
  if (!MakeTemporaryFolder(Folder, FolderSlot))
    RuntimeError("cannot create a private folder in " + TempRoot() + ": " + std::strerror(errno));
  Path = Folder + "/settings.ini";
  FileSlot = RegisterTemporary(Path, false);
  try {
    if (!WriteSettings(Path, O_CREAT | O_EXCL, Values))
      RuntimeError("cannot create settings file " + Path + ": " + std::strerror(errno));
  } catch (...) {
    Remove();
    throw;
  }
}

void TSettingsFolder::Rewrite(const TSettingsValues& Values) {
  // The folder is ours alone (mode 0700); a file gone from it, say by a
  // cleaner of old temporary files, is made again.
  if (!WriteSettings(Path, O_TRUNC, Values) && !WriteSettings(Path, O_CREAT | O_EXCL, Values))
    RuntimeError("cannot write settings file " + Path + ": " + std::strerror(errno));
}

void TSettingsFolder::Remove() {
  unlink(Path.c_str());
  rmdir(Folder.c_str());
  ForgetTemporary(FileSlot);
  ForgetTemporary(FolderSlot);
  FileSlot = FolderSlot = -1;
}

TSettingsFolder::~TSettingsFolder() { Remove(); }
