// Out of memory in a call: the call's one working block comes from huge
// pages, from populated 4 KiB pages or from the heap, whichever the system
// gives first. With each source refused in turn the call takes the next and
// lands on the same bits; with all refused it changes nothing and the next
// call works. Nothing else in the call allocates, the first call of a
// process (which measures the kernels' roads in its block) included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "displace/uExecute.h"
#include "displace/uWorkBlock.h"
#include "support/bits.h"
#include "seamless/literal_seamless.h"
#include "settings/uSettings.h"
#include "support/grids.h"
#include "support/loaded_settings.h"
#include "support/reference_call.h"
#include "reference/uLiteralExecute.h"

namespace {

long Allocations = 0;
bool Counting = false;

}  // namespace

// The replacements pair malloc with free themselves; the compiler cannot see
// that and warns about a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t Size) {
  if (Counting) ++Allocations;
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
#pragma GCC diagnostic pop

namespace {

constexpr LiteralSettings Settings{.Height = 120, .Offset = -7, .Scale = 3, .Persistence = 0.4f, .Seed = 2024};

struct Case {
  int Kind;
  bool SeamlessMode;
};

std::string Name(const Case& C) { return std::to_string(C.Kind) + (C.SeamlessMode ? " seamless" : ""); }

class WorkBlockFailure : public ::testing::Test {
 protected:
  void SetUp() override { StoreLoadedSettings(Settings); }
  void TearDown() override { Seamless = 0; }

  // A machine on the widest road whose memory comes from the sources the
  // system offers less those Refused, as if the system had refused them.
  static TCallMachine Refusing(unsigned Refused) {
    TCallMachine Machine = MachineOnRoad(WidestRoad());
    Machine.BlockSources = OfferedBlockSources() & ~Refused;
    return Machine;
  }

  // Refills Original with the case's grid, and Expected with what the
  // literal form makes of it; Grid gets a copy of Original to call on.
  void MakeCase(const Case& C) {
    ResetShape(Original, static_cast<std::uint8_t>(C.Kind < 4 ? C.Kind : gkSheet), 6, 5);
    Original.Kind = static_cast<std::uint8_t>(C.Kind);
    Original.Locked[2][3] = 1;
    Original.Enabled[4][1] = 0;
    CopyGridInto(Expected, Original);
    ReferenceExecute(Expected, Settings, C.SeamlessMode);
    CopyGridInto(Grid, Original);
  }

  // The test's records, allocated once and refilled by MakeCase.
  const std::unique_ptr<TSurfaceGrid> Records[3] = {AllocateGrid(), AllocateGrid(), AllocateGrid()};
  TSurfaceGrid& Original = *Records[0];
  TSurfaceGrid& Expected = *Records[1];
  TSurfaceGrid& Grid = *Records[2];
};

const Case Cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {9, false},
                      {0, true},  {1, true},  {2, true},  {3, true}};

TEST_F(WorkBlockFailure, TheCallAllocatesNothingBeyondItsBlock) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(Name(C));
    Seamless = C.SeamlessMode;
    MakeCase(C);
    TCallMachine FirstCall;  // measures the roads, as a process's first call does
    Allocations = 0;
    Counting = true;
    Execute(Grid, FirstCall);
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    EXPECT_TRUE(FirstCall.Measured);
    EXPECT_TRUE(SameRecord(Grid, Expected));
  }
}

// Each fallback in turn: huge pages refused, then 4 KiB pages too.
TEST_F(WorkBlockFailure, EachFallbackGivesTheSameBits) {
  for (unsigned Refused : {0u, unsigned{wbHugePages}, unsigned{wbHugePages | wbSmallPages},
                           unsigned{wbSmallPages}, unsigned{wbHeap}}) {
    TCallMachine Machine = Refusing(Refused);
    for (const Case& C : Cases) {
      SCOPED_TRACE(Name(C) + ", refused " + std::to_string(Refused));
      Seamless = C.SeamlessMode;
      MakeCase(C);
      Execute(Grid, Machine);
      EXPECT_TRUE(SameRecord(Grid, Expected));
    }
  }
}

TEST_F(WorkBlockFailure, NoSourceLeavesTheGridAsItWas) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(Name(C));
    Seamless = C.SeamlessMode;
    MakeCase(C);
    TCallMachine Machine = Refusing(wbHugePages | wbSmallPages | wbHeap);
    EXPECT_THROW(Execute(Grid, Machine), std::bad_alloc);
    EXPECT_TRUE(SameRecord(Grid, Original));

    // Once memory is there again the next call lands on the right bits.
    Machine.BlockSources = OfferedBlockSources();
    Execute(Grid, Machine);
    EXPECT_TRUE(SameRecord(Grid, Expected));
  }
}

// Every source gives zeroed memory of the size asked for, and the block
// is empty again once released.
TEST(WorkBlock, EverySourceGivesZeroedMemory) {
  struct Source {
    TWorkBlockSource Taken;
    unsigned Refused;
  };
  const std::size_t Bytes = 1158272;
  for (const Source& S : {Source{wbHugePages, 0}, Source{wbSmallPages, wbHugePages},
                          Source{wbHeap, wbHugePages | wbSmallPages}}) {
    SCOPED_TRACE(S.Refused);
    TWorkBlock Block;
    ASSERT_TRUE(AcquireWorkBlock(Block, Bytes, OfferedBlockSources() & ~S.Refused));
    // A system without the huge-page hint hands the first request on.
    if (S.Taken != wbHugePages || Block.Source == wbHugePages) {
      EXPECT_EQ(Block.Source, S.Taken);
    }
    EXPECT_EQ(Block.Bytes, Bytes);
    EXPECT_GE(Block.Reserved, Bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Block.Base) % 16, 0u);
    if (Block.Source == wbHugePages) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Block.Base) % (2u << 20), 0u);
    }
    const unsigned char* P = static_cast<const unsigned char*>(Block.Base);
    std::size_t NonZero = 0;
    for (std::size_t I = 0; I < Bytes; ++I) NonZero += P[I] != 0;
    EXPECT_EQ(NonZero, 0u);
    std::memset(Block.Base, 0xA5, Bytes);
    ReleaseWorkBlock(Block);
    EXPECT_EQ(Block.Base, nullptr);
  }
}

}  // namespace
