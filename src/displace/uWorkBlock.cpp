#include "displace/uWorkBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#define GRELT_HAVE_MMAP 1
#endif

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t Bytes, std::size_t Unit) { return (Bytes + Unit - 1) / Unit * Unit; }

#if defined(GRELT_HAVE_MMAP)

void* MapAnonymous(std::size_t Bytes, int ExtraFlags) {
  void* P = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | ExtraFlags, -1, 0);
  return P == MAP_FAILED ? nullptr : P;
}

#if defined(MADV_HUGEPAGE)
// Whether the system gives huge pages to a mapping that asks for them: the
// kernel's setting reads "[always]" or "[madvise]", not "[never]". Without
// the setting (another system, an older kernel) the answer is no.
bool HugePagesOnRequest() {
  const int Setting = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
  if (Setting < 0) return false;
  char Text[128] = {};
  const ssize_t Read = read(Setting, Text, sizeof Text - 1);
  close(Setting);
  if (Read <= 0) return false;
  return std::strstr(Text, "[always]") != nullptr || std::strstr(Text, "[madvise]") != nullptr;
}
#endif

// One mapping on a 2 MiB boundary with the huge-page hint. Recent kernels
// place a mapping of whole huge pages on such a boundary themselves; where
// one does not, a mapping one huge page larger is trimmed to it.
bool MapHuge(TWorkBlock& Block, std::size_t Bytes) {
#if defined(MADV_HUGEPAGE)
  const std::size_t Size = RoundUp(Bytes, HugePage);
  char* P = static_cast<char*>(MapAnonymous(Size, 0));
  if (P == nullptr) return false;
  if (reinterpret_cast<std::uintptr_t>(P) % HugePage != 0) {
    munmap(P, Size);
    char* Wide = static_cast<char*>(MapAnonymous(Size + HugePage, 0));
    if (Wide == nullptr) return false;
    const std::size_t Lead = (HugePage - reinterpret_cast<std::uintptr_t>(Wide) % HugePage) % HugePage;
    if (Lead != 0) munmap(Wide, Lead);
    munmap(Wide + Lead + Size, HugePage - Lead);
    P = Wide + Lead;
  }
  if (madvise(P, Size, MADV_HUGEPAGE) != 0) {
    munmap(P, Size);
    return false;
  }
  Block.Base = P;
  Block.Reserved = Size;
  return true;
#else
  (void)Block;
  (void)Bytes;
  return false;
#endif
}

bool MapSmall(TWorkBlock& Block, std::size_t Bytes) {
  const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t Size = RoundUp(Bytes, Page);
#if defined(MAP_POPULATE)
  void* P = MapAnonymous(Size, MAP_POPULATE);
#else
  void* P = MapAnonymous(Size, 0);
#endif
  if (P == nullptr) return false;
  Block.Base = P;
  Block.Reserved = Size;
  return true;
}

#endif

bool FromHeap(TWorkBlock& Block, std::size_t Bytes) {
  void* P = std::calloc(1, Bytes);
  if (P == nullptr) return false;
  Block.Base = P;
  Block.Reserved = Bytes;
  return true;
}

}  // namespace

unsigned OfferedBlockSources() {
  unsigned Sources = wbSmallPages | wbHeap;
#if defined(GRELT_HAVE_MMAP) && defined(MADV_HUGEPAGE)
  if (HugePagesOnRequest()) Sources |= wbHugePages;
#endif
  return Sources;
}

bool AcquireWorkBlock(TWorkBlock& Block, std::size_t Bytes, unsigned Sources) {
  Block = TWorkBlock{};
  struct Way {
    TWorkBlockSource Source;
    bool (*Take)(TWorkBlock&, std::size_t);
  };
  static constexpr Way Ways[] = {
#if defined(GRELT_HAVE_MMAP)
      {wbHugePages, MapHuge},
      {wbSmallPages, MapSmall},
#endif
      {wbHeap, FromHeap},
  };
  for (const Way& W : Ways) {
    if ((Sources & W.Source) == 0) continue;
    if (W.Take(Block, Bytes)) {
      Block.Bytes = Bytes;
      Block.Source = W.Source;
      return true;
    }
    Block = TWorkBlock{};
  }
  return false;
}

void ReleaseWorkBlock(TWorkBlock& Block) {
  if (Block.Base == nullptr) return;
#if defined(GRELT_HAVE_MMAP)
  if (Block.Source != wbHeap)
    munmap(Block.Base, Block.Reserved);
  else
#endif
    std::free(Block.Base);
  Block = TWorkBlock{};
}
