// The checks every array a caller hands the library passes before anything
// is read or written: where its bytes lie, whether its elements overlap, and
// whether an output shares memory with another array.
#pragma once

#include <cstddef>
#include <cstdint>

// A strided array of Counts[0] x Counts[1] x Counts[2] elements of Size bytes.
struct TArrayShape {
  const void* Data;
  std::ptrdiff_t Strides[3];
  int Counts[3];
  std::size_t Size;
};

// The bytes an array spans, [First, End).
struct TByteSpan {
  std::uintptr_t First = 0, End = 0;
  bool Overlaps(const TByteSpan& Other) const { return First < Other.End && Other.First < End; }
};

// The span, or false when some element would lie outside the address space.
bool SpanOf(const TArrayShape& Array, TByteSpan& Span);

// Whether no two elements of the array share a byte: taken in the order of
// their strides' sizes, each direction's stride reaches past everything the
// directions before it span (the layouts arrays are made in; an interleaving
// that happens not to collide is refused too).
bool ElementsApart(const TArrayShape& Array);

// An array of a call, read or written.
struct TCallArray {
  TArrayShape Shape;
  bool Output;
};

enum class TArraysFault { None, Stride, Overlap };

// The arrays of a call checked: each within the address space, each
// output's elements apart, and no output sharing a byte with another array,
// but for the pair InPlaceA and InPlaceB (an output written in place over
// its input, with the same layout) when both are given.
TArraysFault CheckCallArrays(const TCallArray* Arrays, int Count, int InPlaceA = -1, int InPlaceB = -1);
