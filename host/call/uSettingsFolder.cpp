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

}  // namespace

TSettingsFolder::TSettingsFolder(const TSettingsValues& Values) {
  Folder = TempRoot() + "/grelt.XXXXXX";
  if (!MakeTemporaryFolder(Folder, FolderSlot))
    RuntimeError("cannot create a private folder in " + TempRoot() + ": " + std::strerror(errno));
  Path = Folder + "/settings.ini";
  FileSlot = RegisterTemporary(Path, false);
  const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (File < 0) {
    const std::string Reason = std::strerror(errno);
    Remove();
    RuntimeError("cannot create settings file " + Path + ": " + Reason);
  }
  try {
    WriteAll(File, FormatSettingsFile(Values), Path);
  } catch (...) {
    close(File);
    Remove();
    throw;
  }
  if (close(File) != 0) {
    const std::string Reason = std::strerror(errno);
    Remove();
    RuntimeError("cannot write settings file " + Path + ": " + Reason);
  }
}

void TSettingsFolder::Remove() {
  unlink(Path.c_str());
  rmdir(Folder.c_str());
  ForgetTemporary(FileSlot);
  ForgetTemporary(FolderSlot);
  FileSlot = FolderSlot = -1;
}

TSettingsFolder::~TSettingsFolder() { Remove(); }
