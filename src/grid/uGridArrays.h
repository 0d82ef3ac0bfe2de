// A grid as arrays a caller already holds: the points, the two flag grids and
// the outputs, each reached through byte strides, so that the host's record,
// a NumPy array or any other layout is worked on where it lies, without a
// copy. Point [u][v]'s coordinate c (0 = x, 1 = y, 2 = z) lies at
// Data + u * StrideU + v * StrideV + c * StrideC. Loads and stores go through
// memcpy: an element need not be aligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "grid/uDbl3D.h"
#include "grid/uHostRecords.h"

// NumU x NumV points of three doubles.
struct TPointArray {
  char* Data = nullptr;
  std::ptrdiff_t StrideU = 0, StrideV = 0, StrideC = 0;

  char* At(int U, int V) const { return Data + U * StrideU + V * StrideV; }
  TDbl3D Load(int U, int V) const {
    const char* P = At(U, V);
    TDbl3D R;
    std::memcpy(&R.x, P, sizeof(double));
    std::memcpy(&R.y, P + StrideC, sizeof(double));
    std::memcpy(&R.z, P + 2 * StrideC, sizeof(double));
    return R;
  }
  void Store(int U, int V, const TDbl3D& Point) const {
    char* P = At(U, V);
    std::memcpy(P, &Point.x, sizeof(double));
    std::memcpy(P + StrideC, &Point.y, sizeof(double));
    std::memcpy(P + 2 * StrideC, &Point.z, sizeof(double));
  }
  // Whether each row U holds its points as TDbl3D side by side, aligned: the
  // kernels may then read the row where it lies.
  bool PackedRows() const {
    return StrideV == static_cast<std::ptrdiff_t>(sizeof(TDbl3D)) && StrideC == static_cast<std::ptrdiff_t>(sizeof(double)) &&
           reinterpret_cast<std::uintptr_t>(Data) % alignof(TDbl3D) == 0 && StrideU % alignof(TDbl3D) == 0;
  }
  // Row U as TDbl3D, where PackedRows().
  const TDbl3D* Row(int U) const { return reinterpret_cast<const TDbl3D*>(At(U, 0)); }
  bool operator==(const TPointArray&) const = default;
};

// One byte per point; an empty array (Data null) counts as all Fill.
struct TFlagArray {
  const std::uint8_t* Data = nullptr;
  std::ptrdiff_t StrideU = 0, StrideV = 0;
  bool Set(int U, int V, bool Fill) const { return Data == nullptr ? Fill : Data[U * StrideU + V * StrideV] != 0; }
};

// One double per point.
struct TValueArray {
  char* Data = nullptr;
  std::ptrdiff_t StrideU = 0, StrideV = 0;
  void Store(int U, int V, double Value) const { std::memcpy(Data + U * StrideU + V * StrideV, &Value, sizeof Value); }
};

// What a call reads: the kind, the counts, the points and the flags. A point
// is movable when it is enabled and not locked (empty arrays: every point is
// enabled, none locked).
struct TGridArrays {
  std::uint8_t Kind = gkSheet;
  int NumU = 0, NumV = 0;
  TPointArray Points;  // read only
  TFlagArray Enabled, Locked;

  bool Movable(int U, int V) const { return Enabled.Set(U, V, true) && !Locked.Set(U, V, false); }

  // Movable(U, V) for V = FirstV .. EndV - 1 into Out[V], the row's flags
  // found once.
  void MovableRow(int U, int FirstV, int EndV, bool* Out) const {
    const std::uint8_t* E = Enabled.Data == nullptr ? nullptr : Enabled.Data + U * Enabled.StrideU;
    const std::uint8_t* L = Locked.Data == nullptr ? nullptr : Locked.Data + U * Locked.StrideU;
    const std::ptrdiff_t EV = Enabled.StrideV, LV = Locked.StrideV;
    if (E != nullptr && L != nullptr && EV == 1 && LV == 1) {  // the host's record
      for (int V = FirstV; V < EndV; ++V) Out[V] = (E[V] != 0) & (L[V] == 0);
      return;
    }
    for (int V = FirstV; V < EndV; ++V) Out[V] = (E == nullptr || E[V * EV] != 0) & (L == nullptr || L[V * LV] == 0);
  }
};

// What a call writes. Moved takes every point, moved or not; it may be
// Points itself (in place), when a point that does not move is left alone.
// Normals (each point's vertex normal) and Displacement (each point's move
// along it, 0 for a point that does not move) are optional: Data null.
struct TReliefOut {
  TPointArray Moved;
  TPointArray Normals;
  TValueArray Displacement;
};

// The host's record as arrays, worked on in place.
inline TGridArrays GridArraysOf(const TSurfaceGrid& Grid) {
  TGridArrays A;
  A.Kind = Grid.Kind;
  A.NumU = Grid.NumU;
  A.NumV = Grid.NumV;
  A.Points = {const_cast<char*>(reinterpret_cast<const char*>(&Grid.Points[0][0])),
              static_cast<std::ptrdiff_t>(sizeof Grid.Points[0]), static_cast<std::ptrdiff_t>(sizeof(TDbl3D)),
              static_cast<std::ptrdiff_t>(sizeof(double))};
  A.Enabled = {&Grid.Enabled[0][0], GridMax, 1};
  A.Locked = {&Grid.Locked[0][0], GridMax, 1};
  return A;
}

inline TReliefOut InPlaceOut(const TGridArrays& Grid) {
  TReliefOut Out;
  Out.Moved = Grid.Points;
  return Out;
}
