/*
 * Keeps working blocks between calls in Slots atomic slots. TakeLibraryBlock empties the first
 * filled slot or acquires a new block whose first Header bytes hold its own TWorkBlock record.
 * Callers use the bytes after that header and pass Held to ReturnLibraryBlock, which parks it in
 * an empty slot or releases it.
 */
#include "library/uWorkCache.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "displace/uBandedRelief.h"
#include "displace/uExecute.h"
#include "displace/uWorkBlock.h"
#include "kernels/uKernelChoice.h"

namespace {

constexpr int Slots = 4;
constexpr std::size_t Header = 64;  // the TWorkBlock of the block itself, first
std::atomic<TWorkBlock*> Kept[Slots];

// The largest size any call needs: a sphere grid of GridMax by GridMax under both flag settings,
// banded into MaxBands or swept, or a kernel trial if that is larger.
std::size_t Needed() {
  TGridArrays Largest;
  Largest.Kind = gkSphere;
  Largest.NumU = Largest.NumV = GridMax;
  return std::max({BandedWorkBytes(Largest, false, MaxBands), BandedWorkBytes(Largest, true, MaxBands),
                   SweepWorkBytes(Largest, false), SweepWorkBytes(Largest, true), KernelTrialBytes});
}

}  // namespace

std::size_t LibraryBlockBytes() {
  static const std::size_t Bytes = Needed();
  return Bytes;
}

char* TakeLibraryBlock(TWorkBlock*& Held) {
  for (std::atomic<TWorkBlock*>& Slot : Kept)
    if (TWorkBlock* Block = Slot.exchange(nullptr, std::memory_order_acquire)) {
      Held = Block;
      return static_cast<char*>(Block->Base) + Header;
    }
  TWorkBlock Block;
  if (!AcquireWorkBlock(Block, Header + LibraryBlockBytes(), OfferedBlockSources())) return nullptr;
  static_assert(sizeof(TWorkBlock) <= Header);
  // The record lives inside its own block, so Held alone is enough to give the block back.
  Held = new (Block.Base) TWorkBlock(Block);
  return static_cast<char*>(Block.Base) + Header;
}

void ReturnLibraryBlock(TWorkBlock* Held) {
  for (std::atomic<TWorkBlock*>& Slot : Kept) {
    TWorkBlock* Empty = nullptr;
    if (Slot.compare_exchange_strong(Empty, Held, std::memory_order_release)) return;
  }
  // Copied out first, since the record sits inside the memory being released.
  TWorkBlock Block = *Held;
  ReleaseWorkBlock(Block);
}

void ReleaseLibraryBlocks() {
  for (std::atomic<TWorkBlock*>& Slot : Kept)
    if (TWorkBlock* Held = Slot.exchange(nullptr, std::memory_order_acquire)) {
      TWorkBlock Block = *Held;
      ReleaseWorkBlock(Block);
    }
}
