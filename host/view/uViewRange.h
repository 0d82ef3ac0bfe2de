// The one range of an answer a client may ask for: a Range header read
// against the answer's size. Several ranges are refused (416), so a body is
// never copied once per range.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

struct TByteRange {
  enum TKind { Whole, One, Refused } Kind = Whole;
  std::size_t First = 0, Last = 0;  // inclusive, with One
};

// No header: the whole body. "bytes=A-B", "bytes=A-" or "bytes=-N" inside a
// body of Size bytes: that range (cut at the body's end). Anything else
// (several ranges, none inside the body, another unit, a malformed one):
// refused.
TByteRange RangeOf(std::optional<std::string_view> Header, std::size_t Size);
