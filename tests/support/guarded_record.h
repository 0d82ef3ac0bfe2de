// A TSurfaceGrid placed in its own mapping so that stray accesses show:
// an inaccessible page on each side of the record, and every page of the
// record that holds no byte the plug-in may touch for the record's counts made
// inaccessible too (pages that hold only flags are read-only). Inside the
// pages that stay open, canaries show writes: host data is a fixed pattern,
// points outside the NumU x NumV corner are NaN and their flags are set, so a
// stray read of them poisons the result and a stray write changes them.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "grid/uHostRecords.h"

namespace guarded {

inline std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

inline std::size_t RoundUp(std::size_t Bytes, std::size_t Page) {
  return (Bytes + Page - 1) / Page * Page;
}

inline constexpr std::size_t PointsOffset = offsetof(TSurfaceGrid, Points);
inline constexpr std::size_t EnabledOffset = offsetof(TSurfaceGrid, Enabled);
inline constexpr std::size_t LockedOffset = offsetof(TSurfaceGrid, Locked);
inline constexpr std::size_t PointRowBytes = GridMax * sizeof(TDbl3D);
inline constexpr std::uint8_t HostPattern = 0xA5;

struct ByteRange {
  std::size_t Begin, End;
};

// Counts from 1 to GridMax: a corner of the arrays whose movable points the
// call may write.
inline bool CornerInArrays(std::int32_t NumU, std::int32_t NumV) {
  return NumU >= 1 && NumU <= GridMax && NumV >= 1 && NumV <= GridMax;
}
inline bool CornerInArrays(const TSurfaceGrid& Grid) { return CornerInArrays(Grid.NumU, Grid.NumV); }

// Every byte range of the record the plug-in may read for the counts the
// record holds. Out-of-contract counts allow the three arrays as a whole
// (nothing outside them may be touched); in-contract counts only the corner.
inline std::vector<ByteRange> ReadableRanges(std::int32_t NumU, std::int32_t NumV) {
  std::vector<ByteRange> Ranges{{0, offsetof(TSurfaceGrid, HostData1)}};
  if (!CornerInArrays(NumU, NumV)) {
    Ranges.push_back({PointsOffset, PointsOffset + sizeof(TSurfaceGrid::Points)});
    Ranges.push_back({EnabledOffset, SurfaceGridKnownSize});
    return Ranges;
  }
  const std::size_t U = static_cast<std::size_t>(NumU), V = static_cast<std::size_t>(NumV);
  for (std::size_t Row = 0; Row < U; ++Row) {
    Ranges.push_back({PointsOffset + Row * PointRowBytes,
                      PointsOffset + Row * PointRowBytes + V * sizeof(TDbl3D)});
    Ranges.push_back({EnabledOffset + Row * GridMax, EnabledOffset + Row * GridMax + V});
    Ranges.push_back({LockedOffset + Row * GridMax, LockedOffset + Row * GridMax + V});
  }
  return Ranges;
}

struct GuardedRecord {
  std::byte* Mapping = nullptr;
  std::size_t MappingSize = 0;
  std::size_t RecordPages = 0;  // bytes of the pages holding the record
  TSurfaceGrid* Grid = nullptr;
  std::vector<std::byte> Before;  // the record as the host left it

  GuardedRecord() {
    const std::size_t Page = PageSize();
    RecordPages = RoundUp(SurfaceGridKnownSize, Page);
    MappingSize = RecordPages + 2 * Page;
    void* P = mmap(nullptr, MappingSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (P == MAP_FAILED) return;
    Mapping = static_cast<std::byte*>(P);
    Grid = reinterpret_cast<TSurfaceGrid*>(Mapping + Page);
    Open();
  }
  ~GuardedRecord() {
    if (Mapping != nullptr) munmap(Mapping, MappingSize);
  }
  GuardedRecord(const GuardedRecord&) = delete;
  GuardedRecord& operator=(const GuardedRecord&) = delete;

  bool Mapped() const { return Grid != nullptr; }
  std::byte* Bytes() const { return reinterpret_cast<std::byte*>(Grid); }

  // Makes the whole record readable and writable again.
  void Open() { mprotect(Bytes(), RecordPages, PROT_READ | PROT_WRITE); }

  // Host data and everything outside the corner get canaries; the corner gets
  // the caller's points and flags afterwards. Out-of-contract counts get
  // finite points and set flags everywhere, so that any use of them shows.
  void Fill(std::uint8_t Kind, std::int32_t NumU, std::int32_t NumV) {
    Open();
    std::memset(Bytes(), HostPattern, RecordPages);
    Grid->Kind = Kind;
    Grid->NumU = NumU;
    Grid->NumV = NumV;
    const bool Valid = GridCountsValid(*Grid);
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    for (int U = 0; U < GridMax; ++U) {
      for (int V = 0; V < GridMax; ++V) {
        const bool InCorner = Valid && U < NumU && V < NumV;
        Grid->Points[U][V] = InCorner || !Valid ? TDbl3D{1.0 * U, 1.0 * V, 0.0} : TDbl3D{NaN, NaN, NaN};
        Grid->Enabled[U][V] = InCorner ? 0 : 1;
        Grid->Locked[U][V] = 0;
      }
    }
  }

  // Records the record as it stands, then closes every page the plug-in has
  // no business with. Call after the corner is filled in.
  void Arm() {
    Before.assign(Bytes(), Bytes() + RecordPages);
    const std::size_t Page = PageSize();
    const std::vector<ByteRange> Ranges = ReadableRanges(Grid->NumU, Grid->NumV);
    const bool Valid = CornerInArrays(*Grid);
    for (std::size_t Start = 0; Start < RecordPages; Start += Page) {
      int Protection = PROT_NONE;
      for (const ByteRange& R : Ranges) {
        if (R.Begin >= Start + Page || R.End <= Start) continue;
        // Only points of a corner inside the arrays may be written: a grid
        // with a count of 1 has no cell, but its movable points go through
        // the move formula like every other grid's.
        const bool Writable = Valid && R.Begin >= PointsOffset && R.End <= EnabledOffset;
        Protection |= PROT_READ | (Writable ? PROT_WRITE : 0);
      }
      mprotect(Bytes() + Start, Page, Protection);
    }
  }

  // The first byte that changed although the plug-in may not write it, as a
  // description; empty when there is none. Only the coordinates of points
  // that were movable may change, and only for in-contract counts.
  std::string StrayWrite() {
    Open();
    const TSurfaceGrid& Old = *reinterpret_cast<const TSurfaceGrid*>(Before.data());
    const bool Valid = CornerInArrays(Old);
    const std::size_t Page = PageSize();
    for (std::size_t Offset = 0; Offset < RecordPages; ++Offset) {
      // Whole pages that match are skipped in one comparison.
      if (Offset % Page == 0 && std::memcmp(Bytes() + Offset, Before.data() + Offset, Page) == 0) {
        Offset += Page - 1;
        continue;
      }
      if (Bytes()[Offset] == Before[Offset]) continue;
      if (Valid && Offset >= PointsOffset && Offset < PointsOffset + sizeof(TSurfaceGrid::Points)) {
        const std::size_t U = (Offset - PointsOffset) / PointRowBytes;
        const std::size_t V = (Offset - PointsOffset) % PointRowBytes / sizeof(TDbl3D);
        if (U < static_cast<std::size_t>(Old.NumU) && V < static_cast<std::size_t>(Old.NumV) &&
            Old.Enabled[U][V] != 0 && Old.Locked[U][V] == 0)
          continue;
      }
      return "byte at offset " + std::to_string(Offset) + " changed";
    }
    return {};
  }

  // Whether every movable point of an in-contract record is finite.
  bool MovablePointsFinite() const {
    for (int U = 0; U < Grid->NumU; ++U)
      for (int V = 0; V < Grid->NumV; ++V) {
        const TDbl3D& P = Grid->Points[U][V];
        if (Grid->Enabled[U][V] != 0 && Grid->Locked[U][V] == 0 &&
            !(std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z)))
          return false;
      }
    return true;
  }
};

}  // namespace guarded
