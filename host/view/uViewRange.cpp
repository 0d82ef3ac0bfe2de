#include "view/uViewRange.h"

#include <charconv>

namespace {

// A non-empty run of digits and nothing else.
bool Number(std::string_view Digits, std::size_t& Value) {
  if (Digits.empty() || Digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
  return Error == std::errc() && End == Digits.data() + Digits.size();
}

}  // namespace

TByteRange RangeOf(std::optional<std::string_view> Header, std::size_t Size) {
  TByteRange Range;
  if (!Header) return Range;
  Range.Kind = TByteRange::Refused;
  std::string_view Text = *Header;
  if (!Text.starts_with("bytes=") || Size == 0) return Range;
  Text.remove_prefix(6);
  const std::size_t Dash = Text.find('-');
  if (Dash == std::string_view::npos) return Range;
  const std::string_view From = Text.substr(0, Dash), To = Text.substr(Dash + 1);
  std::size_t A = 0, B = 0;
  if (From.empty()) {
    if (!Number(To, B) || B == 0) return Range;
    Range.First = B >= Size ? 0 : Size - B;
    Range.Last = Size - 1;
  } else {
    if (!Number(From, A) || A >= Size) return Range;
    if (To.empty())
      B = Size - 1;
    else if (!Number(To, B) || B < A)
      return Range;
    Range.First = A;
    Range.Last = B >= Size ? Size - 1 : B;
  }
  Range.Kind = TByteRange::One;
  return Range;
}
