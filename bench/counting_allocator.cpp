// Global operator new and delete that keep the live and peak byte counts,
// measured by what the allocator really hands out for each block.
#include "counting_allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> Live{0};
std::atomic<std::size_t> Peak{0};

void* Allocate(std::size_t Size) {
  void* P = std::malloc(Size ? Size : 1);
  if (P == nullptr) throw std::bad_alloc();
  const std::size_t Now = Live += malloc_usable_size(P);
  std::size_t Seen = Peak.load();
  while (Now > Seen && !Peak.compare_exchange_weak(Seen, Now)) {
  }
  return P;
}

void Release(void* P) {
  if (P == nullptr) return;
  Live -= malloc_usable_size(P);
  std::free(P);
}

}  // namespace

namespace counting {

std::size_t LiveBytes() { return Live.load(); }
std::size_t PeakBytes() { return Peak.load(); }
void ResetPeak() { Peak.store(Live.load()); }

}  // namespace counting

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, std::size_t) noexcept { Release(P); }
void operator delete[](void* P, std::size_t) noexcept { Release(P); }
#pragma GCC diagnostic pop
