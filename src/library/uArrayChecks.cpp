/*
 * Works out the bytes a strided three-way array spans and whether its elements stay apart, then
 * checks all the arrays of one call with these. Only a pair that holds an output is tested for
 * overlap.
 */
#include "library/uArrayChecks.h"

#include <utility>
#include <limits>

namespace {

using Wide = long long;

// |Stride| * (Count - 1), or false on overflow.
bool Reach(std::ptrdiff_t Stride, int Count, Wide& Out) {
  // A Count below 1 makes Reach fail, so any direction with no elements makes the whole span fail.
  const Wide Magnitude = Stride < 0 ? -static_cast<Wide>(Stride) : static_cast<Wide>(Stride);
  return Count >= 1 && !__builtin_mul_overflow(Magnitude, static_cast<Wide>(Count - 1), &Out);
}

}  // namespace

bool SpanOf(const TArrayShape& Array, TByteSpan& Span) {
  // Below gathers the reach of negative strides before Data, Above the element plus the reach of
  // positive strides after it. Example: Strides {24, 8, 0}, Counts {4, 3, 1}, Size 8 gives Below 0
  // and Above 8 + 72 + 16 + 0 = 96.
  Wide Below = 0, Above = static_cast<Wide>(Array.Size);
  for (int D = 0; D < 3; ++D) {
    Wide Length;
    if (!Reach(Array.Strides[D], Array.Counts[D], Length)) return false;
    Wide& Side = Array.Strides[D] < 0 ? Below : Above;
    if (__builtin_add_overflow(Side, Length, &Side)) return false;
  }
  const std::uintptr_t Base = reinterpret_cast<std::uintptr_t>(Array.Data);
  constexpr std::uintptr_t Top = std::numeric_limits<std::uintptr_t>::max();
  // Both ends must stay within the unsigned address range, so First and End cannot wrap.
  if (static_cast<unsigned long long>(Below) > Base) return false;
  if (static_cast<unsigned long long>(Above) > Top - Base) return false;
  Span.First = Base - static_cast<std::uintptr_t>(Below);
  Span.End = Base + static_cast<std::uintptr_t>(Above);
  return true;
}

bool ElementsApart(const TArrayShape& Array) {
  struct TDirection {
    Wide Stride;
    int Count;
  };
  TDirection Directions[3];
  int Used = 0;
  for (int D = 0; D < 3; ++D) {
    // A direction holding one element adds no length, so its stride does not matter.
    if (Array.Counts[D] <= 1) continue;
    const Wide S = Array.Strides[D];
    Directions[Used++] = {S < 0 ? -S : S, Array.Counts[D]};
  }
  // At most three: by insertion, smallest stride first.
  for (int D = 1; D < Used; ++D)
    for (int E = D; E > 0 && Directions[E].Stride < Directions[E - 1].Stride; --E) std::swap(Directions[E], Directions[E - 1]);
  Wide Spanned = static_cast<Wide>(Array.Size);
  for (int D = 0; D < Used; ++D) {
    // A stride shorter than the bytes already spanned would land inside them. Example: Size 8 and
    // stride 8 with count 3 gives Spanned 24, so a next stride of 24 passes and 16 fails.
    if (Directions[D].Stride < Spanned) return false;
    Wide Length;
    if (__builtin_mul_overflow(Directions[D].Stride, static_cast<Wide>(Directions[D].Count - 1), &Length) ||
        __builtin_add_overflow(Length, Spanned, &Spanned))
      return false;
  }
  return true;
}

TArraysFault CheckCallArrays(const TCallArray* Arrays, int Count, int InPlaceA, int InPlaceB) {
  constexpr int Most = 16;
  TByteSpan Spans[Most];
  // At most 16 arrays fit the local spans.
  if (Count > Most) return TArraysFault::Stride;
  for (int A = 0; A < Count; ++A) {
    if (!SpanOf(Arrays[A].Shape, Spans[A])) return TArraysFault::Stride;
    if (Arrays[A].Output && !ElementsApart(Arrays[A].Shape)) return TArraysFault::Stride;
  }
  for (int A = 0; A < Count; ++A)
    for (int B = A + 1; B < Count; ++B) {
      // Two inputs may share memory, since neither is written.
      if (!Arrays[A].Output && !Arrays[B].Output) continue;
      // Only the ordered pair (InPlaceA, InPlaceB) is exempt, so InPlaceA must be the smaller
      // index.
      if (A == InPlaceA && B == InPlaceB) continue;
      if (Spans[A].Overlaps(Spans[B])) return TArraysFault::Overlap;
    }
  return TArraysFault::None;
}
