// Out of memory at each allocation of a call: the grid stays as it was, the
// buffers are empty afterwards, and the next call works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "displace/uExecute.h"
#include "geometry/uNormals.h"
#include "noise/uPerlinNoise.h"
#include "seamless/literal_seamless.h"
#include "settings/uSettings.h"
#include "support/grids.h"
#include "support/literal_execute.h"

namespace {

// Allocation number FailAt (counting from 1 after arming) throws; 0 disarms.
long Allocations = 0;
long FailAt = 0;
bool Counting = false;

}  // namespace

// The replacements pair malloc with free themselves; the compiler cannot see
// that and warns about a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t Size) {
  if (Counting && ++Allocations == FailAt) throw std::bad_alloc();
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
#pragma GCC diagnostic pop

namespace {

long CountAllocations(TSurfaceGrid& Grid) {
  Allocations = 0;
  FailAt = 0;
  Counting = true;
  Execute(Grid);
  Counting = false;
  return Allocations;
}

TEST(AllocationFailure, EveryAllocationOfACallCanFailSafely) {
  Height = 120;
  Offset = -7;
  Scale = 3;
  Persistence = 0.4f;
  Seed = 2024;
  for (int Mode : {0, 1}) {
    for (int Kind : {0, 1, 2, 3, 9}) {
      SCOPED_TRACE(std::to_string(Kind) + (Mode ? " seamless" : ""));
      Seamless = Mode;
      auto Original = NewShape(static_cast<std::uint8_t>(Kind < 4 ? Kind : 2), 6, 5);
      Original->Kind = static_cast<std::uint8_t>(Kind);
      auto Probe = CopyGrid(*Original);
      const long Total = CountAllocations(*Probe);
      ASSERT_GT(Total, 0);

      for (long K = 1; K <= Total; ++K) {
        auto Grid = CopyGrid(*Original);
        Allocations = 0;
        FailAt = K;
        Counting = true;
        bool Threw = false;
        try {
          Execute(*Grid);
        } catch (const std::bad_alloc&) {
          Threw = true;
        }
        Counting = false;
        EXPECT_TRUE(Threw) << "allocation " << K << " of " << Total;
        EXPECT_TRUE(SameRecord(*Grid, *Original)) << "allocation " << K;
        EXPECT_EQ(NoiseTable.capacity(), 0u);
        EXPECT_EQ(VertexNormals.capacity(), 0u);
        EXPECT_EQ(FaceNormals.capacity(), 0u);

        // The next call starts from empty buffers and lands on the right bits.
        Execute(*Grid);
        auto Expected = CopyGrid(*Original);
        const LiteralSettings S{.Height = 120, .Offset = -7, .Scale = 3, .Persistence = 0.4f, .Seed = 2024};
        if (Mode)
          LiteralExecuteWith(*Expected, S, LiteralSeamlessPointNoise);
        else
          LiteralExecute(*Expected, S);
        EXPECT_TRUE(SameRecord(*Grid, *Expected)) << "after failing allocation " << K;
      }
    }
  }
  Seamless = 0;
}

}  // namespace
