#include "outputs/uPlacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/uCleanup.h"
#include "outputs/uOutputTarget.h"

namespace {

enum class TPlaced {
  Not,
  New,        // the target did not exist; the temporary's name is gone
  Exchanged,  // the temporary's name holds the target's old content
  ForGood,    // renamed over the target where names cannot be exchanged
};

int Exchange(const TPlacement& P) {
  return renameat2(P.Folder, P.Temporary.c_str(), P.Folder, P.Name.c_str(), RENAME_EXCHANGE);
}

// errno set when it returns Not.
TPlaced PutInPlace(const TPlacement& P) {
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    if (Exchange(P) == 0) {
      // What came back must be the old output, never a folder put there
      // since the claim.
      struct stat Info;
      if (fstatat(P.Folder, P.Temporary.c_str(), &Info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(Info.st_mode)) {
        Exchange(P);
        errno = EISDIR;
        return TPlaced::Not;
      }
      return TPlaced::Exchanged;
    }
    if (errno == ENOENT) {
      // No target yet (or no temporary, which the next step finds too).
      if (renameat2(P.Folder, P.Temporary.c_str(), P.Folder, P.Name.c_str(), RENAME_NOREPLACE) == 0)
        return TPlaced::New;
      if (errno == EEXIST) continue;  // one appeared meanwhile: exchange with it
    }
    if (errno == EINVAL || errno == ENOSYS) {
      if (renameat(P.Folder, P.Temporary.c_str(), P.Folder, P.Name.c_str()) == 0) return TPlaced::ForGood;
    }
    return TPlaced::Not;
  }
  return TPlaced::Not;
}

void TakeBack(const TPlacement& P, TPlaced Placed) {
  if (Placed == TPlaced::Exchanged) Exchange(P);
  if (Placed == TPlaced::New) renameat(P.Folder, P.Name.c_str(), P.Folder, P.Temporary.c_str());
}

}  // namespace

void PlaceAll(const std::vector<TPlacement>& Placements) {
  const TInterruptsHeld Held;
  std::vector<TPlaced> Done;
  for (const TPlacement& P : Placements) {
    const TPlaced Placed = PutInPlace(P);
    if (Placed == TPlaced::Not) {
      const int Error = errno;
      for (std::size_t At = Done.size(); At-- > 0;) TakeBack(Placements[At], Done[At]);
      CannotWrite(P.Path, std::strerror(Error));
    }
    Done.push_back(Placed);
  }
  for (std::size_t At = 0; At < Placements.size(); ++At) {
    if (Done[At] == TPlaced::Exchanged) unlinkat(Placements[At].Folder, Placements[At].Temporary.c_str(), 0);
    ForgetTemporary(Placements[At].Slot);
  }
  // Still held: an interrupt that came meanwhile is delivered after this.
  NoteOutputsPlaced();
}
