#include "base/uCleanup.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cerrno>
#include <cstring>

#include "base/uHostError.h"

namespace {

// Fixed storage that the handler reads without allocating; a slot is filled
// with the signals blocked, so the handler never sees one half-written.
constexpr int SlotCount = 64;

struct TSlot {
  volatile sig_atomic_t Used;
  bool Folder;
  char Path[PATH_MAX];
};

TSlot Slots[SlotCount];

constexpr int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Blocks the interrupts for the scope.
struct TBlocked {
  sigset_t Old;
  TBlocked() {
    sigset_t Set;
    sigemptyset(&Set);
    for (const int Signal : Interrupts) sigaddset(&Set, Signal);
    sigprocmask(SIG_BLOCK, &Set, &Old);
  }
  ~TBlocked() { sigprocmask(SIG_SETMASK, &Old, nullptr); }
};

extern "C" void OnInterrupt(int Signal) {
  // Files first (newest first), then folders, which are empty by then.
  for (const bool Folders : {false, true})
    for (int Slot = SlotCount - 1; Slot >= 0; --Slot)
      if (Slots[Slot].Used && Slots[Slot].Folder == Folders)
        Folders ? rmdir(Slots[Slot].Path) : unlink(Slots[Slot].Path);
  _exit(128 + Signal);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction Action;
  std::memset(&Action, 0, sizeof Action);
  Action.sa_handler = OnInterrupt;
  sigemptyset(&Action.sa_mask);
  for (const int Signal : Interrupts) sigaddset(&Action.sa_mask, Signal);
  for (const int Signal : Interrupts) sigaction(Signal, &Action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file size limit (ulimit -f) a write fails with EFBIG, and the
  // run ends as on any failed write, its temporary files removed, instead
  // of being killed in the middle.
  std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// With the interrupts blocked: the first free slot, or -1.
int Fill(const std::string& Path, bool Folder) {
  if (Path.size() >= PATH_MAX) return -1;
  for (int Slot = 0; Slot < SlotCount; ++Slot) {
    if (Slots[Slot].Used) continue;
    std::memcpy(Slots[Slot].Path, Path.c_str(), Path.size() + 1);
    Slots[Slot].Folder = Folder;
    Slots[Slot].Used = 1;
    return Slot;
  }
  return -1;
}

}  // namespace

int RegisterTemporary(const std::string& Path, bool Folder) {
  const TBlocked Blocked;
  const int Slot = Fill(Path, Folder);
  if (Slot < 0) RuntimeError("cannot keep track of temporary file " + Path);
  return Slot;
}

int MakeTemporaryFile(std::string& Pattern, int& Slot) {
  const TBlocked Blocked;
  Slot = -1;
  const int File = mkstemp(Pattern.data());
  if (File < 0) return -1;
  Slot = Fill(Pattern, false);
  if (Slot < 0) {
    close(File);
    unlink(Pattern.c_str());
    errno = EMFILE;
    return -1;
  }
  return File;
}

bool MakeTemporaryFolder(std::string& Pattern, int& Slot) {
  const TBlocked Blocked;
  Slot = -1;
  if (mkdtemp(Pattern.data()) == nullptr) return false;
  Slot = Fill(Pattern, true);
  if (Slot < 0) {
    rmdir(Pattern.c_str());
    errno = EMFILE;
    return false;
  }
  return true;
}

void ForgetTemporary(int Slot) {
  if (Slot < 0 || Slot >= SlotCount) return;
  const TBlocked Blocked;
  Slots[Slot].Used = 0;
}
