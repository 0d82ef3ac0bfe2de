#include "base/uCleanup.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>

#include "base/uHostError.h"

namespace {

// Fixed storage that the handler reads without allocating; a slot is filled
// with the signals blocked, so the handler never sees one half-written.
constexpr int SlotCount = 64;

struct TSlot {
  volatile sig_atomic_t Used;
  bool Folder;
  int Within;  // the folder's descriptor the path is relative to, or AT_FDCWD
  char Path[PATH_MAX];
};

TSlot Slots[SlotCount];
volatile sig_atomic_t OutputsPlaced = 0;

constexpr int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSet() {
  sigset_t Set;
  sigemptyset(&Set);
  for (const int Signal : Interrupts) sigaddset(&Set, Signal);
  return Set;
}

extern "C" void OnInterrupt(int Signal) {
  // Files first (newest first), then folders, which are empty by then.
  for (const bool Folders : {false, true})
    for (int Slot = SlotCount - 1; Slot >= 0; --Slot)
      if (Slots[Slot].Used && Slots[Slot].Folder == Folders)
        unlinkat(Slots[Slot].Within, Slots[Slot].Path, Folders ? AT_REMOVEDIR : 0);
  if (OutputsPlaced) {
    static constexpr char Said[] = "grelt: interrupted; every output was already written\n";
    [[maybe_unused]] const ssize_t Ignored = write(STDERR_FILENO, Said, sizeof Said - 1);
  }
  _exit(128 + Signal);
}

// With the interrupts held: the first free slot, or -1.
int Fill(int Within, const std::string& Path, bool Folder) {
  if (Path.size() >= PATH_MAX) return -1;
  for (int Slot = 0; Slot < SlotCount; ++Slot) {
    if (Slots[Slot].Used) continue;
    std::memcpy(Slots[Slot].Path, Path.c_str(), Path.size() + 1);
    Slots[Slot].Folder = Folder;
    Slots[Slot].Within = Within;
    Slots[Slot].Used = 1;
    return Slot;
  }
  return -1;
}

// Six letters and digits, different in every process and call.
std::string RandomLetters() {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand Generator(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (static_cast<long long>(getpid()) << 16)));
  std::string Text(6, ' ');
  for (char& C : Text) C = Letters[Generator() % (sizeof Letters - 1)];
  return Text;
}

}  // namespace

TInterruptsHeld::TInterruptsHeld() {
  const sigset_t Set = InterruptSet();
  sigprocmask(SIG_BLOCK, &Set, &Old);
}

TInterruptsHeld::~TInterruptsHeld() { sigprocmask(SIG_SETMASK, &Old, nullptr); }

void InstallInterruptHandlers() {
  struct sigaction Action;
  std::memset(&Action, 0, sizeof Action);
  Action.sa_handler = OnInterrupt;
  Action.sa_mask = InterruptSet();
  for (const int Signal : Interrupts) sigaction(Signal, &Action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file size limit (ulimit -f) a write fails with EFBIG, and the
  // run ends as on any failed write, its temporary files removed, instead
  // of being killed in the middle.
  std::signal(SIGXFSZ, SIG_IGN);
}

int RegisterTemporary(const std::string& Path, bool Folder) {
  const TInterruptsHeld Held;
  const int Slot = Fill(AT_FDCWD, Path, Folder);
  if (Slot < 0) RuntimeError("cannot keep track of temporary file " + Path);
  return Slot;
}

int MakeTemporaryFileAt(int FolderFd, const std::string& Prefix, std::string& Name, int& Slot) {
  const TInterruptsHeld Held;
  Slot = -1;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    Name = Prefix + RandomLetters();
    const int File = openat(FolderFd, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (File < 0 && errno == EEXIST) continue;
    if (File < 0) return -1;
    Slot = Fill(FolderFd, Name, false);
    if (Slot < 0) {
      close(File);
      unlinkat(FolderFd, Name.c_str(), 0);
      errno = EMFILE;
      return -1;
    }
    return File;
  }
  errno = EEXIST;
  return -1;
}

bool MakeTemporaryFolder(std::string& Pattern, int& Slot) {
  const TInterruptsHeld Held;
  Slot = -1;
  if (mkdtemp(Pattern.data()) == nullptr) return false;
  Slot = Fill(AT_FDCWD, Pattern, true);
  if (Slot < 0) {
    rmdir(Pattern.c_str());
    errno = EMFILE;
    return false;
  }
  return true;
}

void NoteOutputsPlaced() { OutputsPlaced = 1; }

void ForgetTemporary(int Slot) {
  if (Slot < 0 || Slot >= SlotCount) return;
  const TInterruptsHeld Held;
  Slots[Slot].Used = 0;
}
