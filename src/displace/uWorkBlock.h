// The working memory of one execute call: a single zero-filled block, taken
// from the system when the call starts and given back before it returns.
// A host's allocator would hand the call memory whose pages the system
// takes back between calls (so every call faults them in again); one
// mapping per call costs one fault where huge pages are offered.
#pragma once

#include <cstddef>

// Where a block comes from, in the order tried.
enum TWorkBlockSource : unsigned {
  wbHugePages = 1,   // one mapping on 2 MiB boundaries, with the huge-page hint
  wbSmallPages = 2,  // one mapping of 4 KiB pages, populated up front
  wbHeap = 4,        // calloc
};

struct TWorkBlock {
  void* Base = nullptr;
  std::size_t Bytes = 0;        // as asked for
  std::size_t Reserved = 0;     // mapped or allocated (at least Bytes)
  TWorkBlockSource Source = wbHeap;
};

// The sources this system offers: huge pages where it gives them to a
// mapping that asks (the kernel's setting reads "[always]" or "[madvise]";
// without huge pages such a mapping would fault page by page, and the
// populated mapping does better), small pages and the heap. Asks the system
// each time: the entry point asks once and keeps the answer.
unsigned OfferedBlockSources();

// Takes Bytes of zeroed memory from the first of Sources (TWorkBlockSource
// bits, tried in their order) that gives it; false, and Block empty, when
// none does. Memory is aligned to 16 bytes at least.
bool AcquireWorkBlock(TWorkBlock& Block, std::size_t Bytes, unsigned Sources);
// Gives the block back; an empty block is left as it is.
void ReleaseWorkBlock(TWorkBlock& Block);

// Releases the block on every way out of a scope.
struct TScopedWorkBlock {
  TWorkBlock Block;
  TScopedWorkBlock() = default;
  TScopedWorkBlock(const TScopedWorkBlock&) = delete;
  TScopedWorkBlock& operator=(const TScopedWorkBlock&) = delete;
  ~TScopedWorkBlock() { ReleaseWorkBlock(Block); }
};
