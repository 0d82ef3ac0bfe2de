// The one range of an answer a client may ask for: a Range header read once,
// when the request comes, and placed in the answer's body once that is made.
// Several ranges are refused (416), so a body is never copied once per range.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// A Range header as read, before any answer's size is known.
struct TRangeAsked {
  enum TKind { None, One, Refused } Kind = None;
  // With One: "bytes=A-B" is From A, To B; "bytes=A-" From A alone;
  // "bytes=-N" (the last N bytes) To N alone.
  std::optional<std::size_t> From, To;
};

// No header: None. "bytes=A-B", "bytes=A-" or "bytes=-N": One. Anything else
// (several ranges, another unit, a malformed one): Refused.
TRangeAsked ReadRange(std::optional<std::string_view> Header);

struct TByteRange {
  enum TKind { Whole, One, Refused } Kind = Whole;
  std::size_t First = 0, Last = 0;  // inclusive, with One
};

// The range asked, inside a body of Size bytes (cut at its end); Refused for
// a range refused already or with none of it inside the body.
TByteRange RangeWithin(const TRangeAsked& Asked, std::size_t Size);
