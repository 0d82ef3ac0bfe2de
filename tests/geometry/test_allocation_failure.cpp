// BuildNormals running out of memory part-way must not leave cell normals
// behind. This binary's operator new can be told to fail at the n-th
// allocation from now.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "geometry/grid.h"
#include "geometry/uNormals.h"

namespace {
long AllocationsBeforeFailure = -1;  // negative: never fail
}

// All three kept out of line: inlined, malloc() and free() would look
// mismatched with new and delete to the compiler's checks.
[[gnu::noinline]] void* operator new(std::size_t Size) {
  if (AllocationsBeforeFailure == 0) {
    AllocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (AllocationsBeforeFailure > 0) --AllocationsBeforeFailure;
  if (void* Block = std::malloc(Size == 0 ? 1 : Size)) return Block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* Block) noexcept { std::free(Block); }
[[gnu::noinline]] void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }

namespace {

TEST(BuildNormalsOutOfMemory, LeavesNoFaceNormalsAtAnyFailingAllocation) {
  auto Grid = MakeGrid(gkSheet, 4, 5, [](int u, int v) { return TDbl3D{double(u), double(v), 0}; });
  bool Completed = false;
  for (long Failing = 0; !Completed; ++Failing) {
    SCOPED_TRACE(Failing);
    AllocationsBeforeFailure = Failing;
    try {
      BuildNormals(*Grid);
      Completed = true;
    } catch (const std::bad_alloc&) {
    }
    AllocationsBeforeFailure = -1;
    EXPECT_TRUE(FaceNormals.empty());
    EXPECT_EQ(FaceNormals.capacity(), 0u);
    ReleaseNormals(VertexNormals);
  }
}

}  // namespace
