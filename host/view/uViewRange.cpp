/*
 * Reads a Range header once into a TRangeAsked, then RangeWithin fits it to a body once its size
 * is known; a header that is present but is not one plain byte range is Refused.
 */
#include "view/uViewRange.h"

#include <charconv>

namespace {

// A non-empty run of digits and nothing else.
std::optional<std::size_t> Number(std::string_view Digits) {
  std::size_t Value = 0;
  // Signs, spaces and commas are refused here, and from_chars still fails on a value too large for
  // size_t.
  if (Digits.empty() || Digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
  if (Error != std::errc() || End != Digits.data() + Digits.size()) return std::nullopt;
  return Value;
}

}  // namespace

TRangeAsked ReadRange(std::optional<std::string_view> Header) {
  TRangeAsked Asked;
  if (!Header) return Asked;
  Asked.Kind = TRangeAsked::Refused;
  std::string_view Text = *Header;
  if (!Text.starts_with("bytes=")) return Asked;
  Text.remove_prefix(6);
  const std::size_t Dash = Text.find('-');
  // Several ranges, as in "bytes=0-1,5-6", fail below because To is "1,5-6", which is not a
  // number.
  if (Dash == std::string_view::npos) return Asked;
  const std::string_view From = Text.substr(0, Dash), To = Text.substr(Dash + 1);
  TRangeAsked Read;
  Read.Kind = TRangeAsked::One;
  if (!From.empty() && !(Read.From = Number(From))) return Asked;
  if (!To.empty() && !(Read.To = Number(To))) return Asked;
  if (!Read.From && (!Read.To || *Read.To == 0)) return Asked;  // "-" or "-0": no byte at all
  if (Read.From && Read.To && *Read.To < *Read.From) return Asked;
  return Read;
}

TByteRange RangeWithin(const TRangeAsked& Asked, std::size_t Size) {
  TByteRange Range;
  if (Asked.Kind == TRangeAsked::None) return Range;
  Range.Kind = TByteRange::Refused;
  if (Asked.Kind == TRangeAsked::Refused || Size == 0) return Range;
  if (!Asked.From) {
    // Example: with Size 10, "bytes=-4" gives bytes 6 to 9, and "bytes=-40" gives the whole body,
    // 0 to 9.
    Range.First = *Asked.To >= Size ? 0 : Size - *Asked.To;
    Range.Last = Size - 1;
  } else {
    // A start at or past the end, such as "bytes=20-" on 10 bytes, leaves no byte inside the body.
    if (*Asked.From >= Size) return Range;
    Range.First = *Asked.From;
    Range.Last = Asked.To && *Asked.To < Size ? *Asked.To : Size - 1;
  }
  Range.Kind = TByteRange::One;
  return Range;
}
