// The C library against the plug-in, bit for bit: random grids of every kind
// and size the library takes, random settings, seeds and noise modes, in the
// host's record, packed and planar layouts, in place or not, at 1, 2, 3 and
// 8 threads; and its banded passes against the one-thread sweep on every
// arithmetic road, with the bands on threads of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "displace/uBandedRelief.h"
#include "displace/uDisplacement.h"
#include "displace/uExecute.h"
#include "support/bits.h"
#include "support/emulated.h"
#include "support/grids.h"
#include "support/library_call.h"
#include "support/loaded_settings.h"
#include "support/plugin_library.h"
#include "support/roads.h"
#include "support/sanitizers.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

namespace {

#if defined(GRELT_UNDER_ASAN)
// Fewer cases under AddressSanitizer, whose checks slow each call.
constexpr int RandomCases = 40;
#else
constexpr int RandomCases = 160;
#endif

// GridSeed lets the grid be rebuilt from its own generator, apart from the stream that draws the
// cases.
struct RandomCase {
  std::uint8_t Kind;
  int NumU, NumV;
  LiteralSettings Settings;
  bool Seamless;
  std::uint32_t GridSeed;
};

// Sizes from 2 to 257, a quarter of them at the largest counts.
RandomCase DrawCase(std::mt19937& Random) {
  std::uniform_int_distribution<int> Kind(0, 3), Small(2, 40), Any(2, 257), Large(240, 257), Quarter(0, 3);
  // The first Quarter draw picks Large one time in four. Otherwise a second, separate draw picks
  // Any one time in four, which is 3/16 overall. The remaining 9/16 are Small.
  const auto Count = [&] { return Quarter(Random) == 0 ? Large(Random) : Quarter(Random) == 1 ? Any(Random) : Small(Random); };
  RandomCase C;
  C.Kind = static_cast<std::uint8_t>(Kind(Random));
  C.NumU = Count();
  C.NumV = Count();
  C.Settings.Height = std::uniform_int_distribution<int>(0, 128)(Random);
  C.Settings.Offset = std::uniform_int_distribution<int>(-128, 128)(Random);
  C.Settings.Scale = std::uniform_int_distribution<int>(1, 20)(Random);
  // Persistence stays within the library's accepted range of 0.1 to 0.9.
  C.Settings.Persistence = std::uniform_real_distribution<float>(0.1f, 0.9f)(Random);
  C.Settings.Seed = static_cast<std::uint32_t>(Random());
  C.Seamless = Quarter(Random) == 0;
  C.GridSeed = static_cast<std::uint32_t>(Random());
  return C;
}

// A grid's points (and flags) copied into another layout: packed
// [u][v][xyz], or planar [xyz][v][u] (whose rows are not packed, so the
// library gathers them).
struct OtherLayout {
  std::vector<double> Points, Moved, Normals, Displacement;
  std::vector<std::uint8_t> Enabled, Locked;
  grelt_grid Grid{};
  grelt_output Out{};

  OtherLayout(const TSurfaceGrid& Record, bool Planar) {
    const int NumU = Record.NumU, NumV = Record.NumV;
    const std::size_t Count = static_cast<std::size_t>(NumU) * NumV;
    Points.resize(3 * Count);
    Moved.resize(3 * Count);
    Normals.resize(3 * Count);
    Displacement.resize(Count);
    Enabled.resize(Count);
    Locked.resize(Count);
    const std::ptrdiff_t D = sizeof(double);
    // Byte strides. For NumU = 4, NumV = 2, packed gives u 48, v 24, xyz 8, and planar gives u 8,
    // v 32, xyz 64.
    const std::ptrdiff_t StrideU = Planar ? D : NumV * 3 * D, StrideV = Planar ? NumU * D : 3 * D,
                         StrideC = Planar ? static_cast<std::ptrdiff_t>(Count) * D : D;
    // In both layouts the flags stay packed [u][v], one byte each, with strides NumV and 1.
    Grid = grelt_grid{Record.Kind, NumU, NumV, 0, Points.data(), StrideU, StrideV, StrideC,
                      Enabled.data(), NumV, 1, Locked.data(), NumV, 1};
    for (int U = 0; U < NumU; ++U)
      for (int V = 0; V < NumV; ++V) {
        const TDbl3D& P = Record.Points[U][V];
        // Byte arithmetic, because the strides are in bytes rather than in doubles.
        char* At = reinterpret_cast<char*>(Points.data()) + U * StrideU + V * StrideV;
        std::memcpy(At, &P.x, 8), std::memcpy(At + StrideC, &P.y, 8), std::memcpy(At + 2 * StrideC, &P.z, 8);
        Enabled[U * NumV + V] = Record.Enabled[U][V];
        Locked[U * NumV + V] = Record.Locked[U][V];
      }
    // Moved and normals reuse the points' strides, so Load reads all three arrays. Displacement is
    // packed [u][v] in both layouts.
    Out = grelt_output{Moved.data(), StrideU, StrideV, StrideC, Normals.data(), StrideU, StrideV, StrideC,
                       Displacement.data(), NumV * D, D};
  }

  TDbl3D Load(const std::vector<double>& Array, int U, int V) const {
    const char* At = reinterpret_cast<const char*>(Array.data()) + U * Grid.points_stride_u + V * Grid.points_stride_v;
    TDbl3D P;
    std::memcpy(&P.x, At, 8), std::memcpy(&P.y, At + Grid.points_stride_xyz, 8),
        std::memcpy(&P.z, At + 2 * Grid.points_stride_xyz, 8);
    return P;
  }
};

class LibraryBits : public testing::Test {
 protected:
  // Allocated once per test and reset for each case. The loop below refills them rather than
  // allocating again.
  std::unique_ptr<TSurfaceGrid> Input = AllocateGrid(), Expected = AllocateGrid(), Result = AllocateGrid();
  PluginLibrary Plugin;
  TempDir Dir;
};

TEST_F(LibraryBits, EveryLayoutAndThreadCountGivesThePluginsBits) {
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  // A fixed seed makes every run draw the same cases.
  std::mt19937 Random(38);
  const int Threads[] = {1, 2, 3, 8};
  for (int Index = 0; Index < RandomCases; ++Index) {
    const RandomCase C = DrawCase(Random);
    // The case is drawn before the skip, so the random stream, and with it every later case, is
    // the same whichever cases are kept.
    if (!emulated::KeepsCase(Index, 4)) continue;
    SCOPED_TRACE(testing::Message() << "case " << Index << ": kind " << int(C.Kind) << (C.Seamless ? " seamless, " : ", ")
                                    << C.NumU << " x " << C.NumV << ", Height " << C.Settings.Height << ", Offset "
                                    << C.Settings.Offset << ", Scale " << C.Settings.Scale << ", Persistence "
                                    << C.Settings.Persistence << ", Seed " << C.Settings.Seed);
    std::mt19937 GridRandom(C.GridSeed);
    ResetRandomGrid(*Input, C.Kind, C.NumU, C.NumV, GridRandom);
    // The plug-in reads its settings from a file. The library gets the same values as a struct
    // below.
    const HostContext Context(Dir.Write("settings.ini", SettingsFileFor(C.Settings, C.Seamless)));
    CopyGridInto(*Expected, *Input);
    // The plug-in changes Expected in place; that becomes the reference for every layout and
    // thread count.
    Plugin.Exec(&Context.Context, Expected.get());
    const grelt_settings Settings = LibrarySettings(C.Settings, C.Seamless);

    for (int Count : Threads) {
      SCOPED_TRACE(testing::Message() << Count << " threads");
      // For thread counts 1, 2, 3 and 8 the layouts are (Index + 1), (Index + 2), (Index + 3) and
      // Index, all modulo 4, so each case meets all four layouts. For example, case 5 goes packed,
      // planar, in place, then into another record.
      const int Layout = (Index + Count) % 4;
      if (Layout < 2) {
        // The record, in place or into another record.
        CopyGridInto(*Result, *Input);
        // Source must stay alive until the call returns, since From points into it.
        const std::unique_ptr<TSurfaceGrid> Source = Layout == 0 ? nullptr : CopyGrid(*Input);
        const grelt_grid From = RecordGrid(Layout == 0 ? *Result : *Source);
        const grelt_output Out = RecordOutput(*Result);
        ASSERT_EQ(grelt_relief(&From, &Settings, Count, &Out), GRELT_OK);
        ASSERT_TRUE(SameRecord(*Result, *Expected)) << (Layout == 0 ? "in place" : "into another record");
        continue;
      }
      // Packed or planar copies, with every output.
      OtherLayout Copy(*Input, Layout == 3);
      ASSERT_EQ(grelt_relief(&Copy.Grid, &Settings, Count, &Copy.Out), GRELT_OK);
      for (int U = 0; U < C.NumU; ++U)
        for (int V = 0; V < C.NumV; ++V) {
          const TDbl3D Moved = Copy.Load(Copy.Moved, U, V);
          ASSERT_TRUE(SameBits(Moved, Expected->Points[U][V])) << (Layout == 3 ? "planar" : "packed") << " [" << U << "][" << V << "]";
          // The normal and displacement handed out are the ones the point moved by.
          const double D = Copy.Displacement[U * C.NumV + V];
          // For a movable point, the handed-out normal and displacement must rebuild the moved
          // point exactly. Any other point must report a zero displacement.
          if (IsMovable(*Input, U, V))
            ASSERT_TRUE(SameBits(Moved, MovedPoint(Input->Points[U][V], Copy.Load(Copy.Normals, U, V), D)));
          else
            ASSERT_TRUE(SameBits(D, 0.0));
        }
    }
  }
}

// A team of Bands threads of its own, started for each pass, that take the
// pieces in turn from a shared count.
TTeam ThreadTeam(int& Bands) {
  TTeam Team;
  // Self points at the caller's int, so that int must outlive every pass the team runs.
  Team.Bands = Bands;
  Team.Self = &Bands;
  Team.Run = [](void* Self, int Count, TTeam::TBody Body, void* Context) {
    // Threads claim pieces by taking Next++ until it reaches Count. Each piece runs once, but
    // which Slot runs it varies from run to run.
    std::atomic<int> Next{0};
    std::vector<std::thread> Threads;
    for (int Slot = 0; Slot < *static_cast<int*>(Self); ++Slot)
      Threads.emplace_back([&, Slot] {
        for (int Piece = Next++; Piece < Count; Piece = Next++) Body(Context, Piece, Slot);
      });
    // Joining before returning keeps Next and the threads' references valid for the whole pass.
    for (std::thread& T : Threads) T.join();
  };
  return Team;
}

class BandedOnRoad : public RoadTest<> {};

TEST_P(BandedOnRoad, EveryBandCountGivesTheSweepsBits) {
  // A seed per road, so each road draws its own cases.
  std::mt19937 Random(4038 + static_cast<int>(Road()));
  auto Input = AllocateGrid(), Expected = AllocateGrid();
  const TRoadKernels& Kernels = Machine().Kernels;
  std::vector<char> Block;
  for (int Index = 0; Index < 24; ++Index) {
    const RandomCase C = DrawCase(Random);
    if (!emulated::KeepsCase(Index, 4)) continue;
    SCOPED_TRACE(testing::Message() << "case " << Index << ": kind " << int(C.Kind) << ", " << C.NumU << " x " << C.NumV);
    std::mt19937 GridRandom(C.GridSeed);
    ResetRandomGrid(*Input, C.Kind, C.NumU, C.NumV, GridRandom);
    CopyGridInto(*Expected, *Input);
    // The settings are stored before the sweep runs and read back after it, so the banded passes
    // use the same settings as the sweep.
    StoreLoadedSettings(C.Settings, C.Seamless);
    Execute(*Expected, Machine());
    const TSettings Settings = LoadedSettings();
    for (int Bands : {1, 2, 3, 8, MaxBands}) {
      const TGridArrays Arrays = GridArraysOf(*Input);
      auto Result = CopyGrid(*Input);
      const TGridArrays Into = GridArraysOf(*Result);
      // 64 spare bytes leave room to move the start to a 64-byte boundary.
      Block.assign(BandedWorkBytes(Arrays, SeamlessModeFor(Arrays, Settings), Bands) + 64, 0);
      // Offset to the next multiple of 64: an address that is 16 past a boundary moves by 48. The
      // outer % 64 turns an already aligned 64 into 0.
      char* Aligned = Block.data() + (64 - reinterpret_cast<std::uintptr_t>(Block.data()) % 64) % 64;
      ASSERT_TRUE(BandedRelief(Arrays, InPlaceOut(Into), Settings, Kernels, Aligned, ThreadTeam(Bands)));
      ASSERT_TRUE(SameRecord(*Result, *Expected)) << Bands << " bands";
    }
  }
  RegLoad("", ".");
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, BandedOnRoad, testing::ValuesIn(AllRoads), RoadParamName);

}  // namespace
