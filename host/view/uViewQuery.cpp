/*
 * Splits a request target at its first '?' and decodes each '&'-separated name=value pair; the
 * path is kept exactly as sent.
 */
#include "view/uViewQuery.h"

#include "settings/uReadInteger.h"

namespace {

std::optional<std::string> Decoded(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t At = 0; At < Text.size(); ++At) {
    if (Text[At] == '+') {
      Out += ' ';
    } else if (Text[At] != '%') {
      Out += Text[At];
    } else {
      // Two characters must follow a '%', so "%4" at the end or a lone "%" fails the whole query.
      if (At + 2 >= Text.size()) return std::nullopt;
      const int High = HexDigit(Text[At + 1]), Low = HexDigit(Text[At + 2]);
      if (High < 0 || Low < 0) return std::nullopt;
      Out += static_cast<char>(High * 16 + Low);
      At += 2;
    }
  }
  return Out;
}

}  // namespace

std::optional<TViewTarget> SplitTarget(std::string_view Target) {
  TViewTarget Split;
  const std::size_t Mark = Target.find('?');
  Split.Path = std::string(Target.substr(0, Mark));
  if (Mark == std::string_view::npos) return Split;
  std::string_view Query = Target.substr(Mark + 1);
  while (!Query.empty()) {
    const std::size_t And = Query.find('&');
    const std::string_view Pair = Query.substr(0, And);
    // Example: "/x?a=1&&b" gives Path "/x" and the pairs (a, 1) and (b, empty); the empty piece
    // between the two '&'s is skipped, and a name with no '=' takes an empty value.
    Query = And == std::string_view::npos ? std::string_view() : Query.substr(And + 1);
    if (Pair.empty()) continue;
    const std::size_t Equals = Pair.find('=');
    const auto Name = Decoded(Pair.substr(0, Equals));
    const auto Value = Decoded(Equals == std::string_view::npos ? std::string_view() : Pair.substr(Equals + 1));
    if (!Name || !Value) return std::nullopt;
    Split.Params.emplace_back(*Name, *Value);
  }
  return Split;
}
