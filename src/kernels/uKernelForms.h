// A kernel's forms, one per arithmetic road: one row of a road table. Every
// table of kernels by road is made of such rows, so a new kernel is one row.
#pragma once

#include "roads/uRoad.h"

template <typename TFn>
struct TKernelForms {
  TFn OnRoad[RoadCount];

  constexpr TFn operator[](TRoad Road) const { return OnRoad[static_cast<int>(Road)]; }
};

// The forms of a guarded SIMD kernel Name, written once over the lanes and
// compiled per lane set (roads/uLanesPerSet.inc), each run inside
// QuietTinyLanes (roads/uQuietTinyLanes.h); X87 is the x87 road's form. On a
// build without SIMD roads every road takes X87.
#if defined(__x86_64__)
#define GRELT_GUARDED_FORMS(X87, Name) \
  { { X87, QuietLanes<lanes_avx2::Name>::Run, QuietLanes<lanes_avx512::Name>::Run } }
#else
#define GRELT_GUARDED_FORMS(X87, Name) \
  { { X87, X87, X87 } }
#endif
