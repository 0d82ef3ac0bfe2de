#include "settings/uSettingsText.h"

#include <cstddef>
#include <cstdint>

#include "settings/uTextCodec.h"

namespace {

// Hand-edited files without a mark may hold bytes from a legacy code page.
// Each maximal ill-formed subsequence becomes one U+FFFD and reading goes on,
// so a stray byte in a comment or another section costs nothing, and a
// damaged value is simply not a number.
std::string DecodeUtf8(std::string_view Bytes) {
  std::string Out;
  Out.reserve(Bytes.size());
  while (!Bytes.empty() && Bytes.front() != '\0') {
    const TCodePointRead Read = ReadUtf8(Bytes);
    AppendUtf8(Out, Read.Code);
    Bytes.remove_prefix(Read.Length);
  }
  return Out;
}

// A lone surrogate, and an odd byte left at the end, become U+FFFD.
std::string DecodeUtf16(std::string_view Bytes, bool BigEndian) {
  const std::size_t Units = Bytes.size() / 2;
  const auto UnitAt = [&](std::size_t Index) -> char32_t {
    if (Index >= Units) return 0;
    const auto First = static_cast<std::uint8_t>(Bytes[2 * Index]);
    const auto Second = static_cast<std::uint8_t>(Bytes[2 * Index + 1]);
    return BigEndian ? char32_t(First << 8 | Second) : char32_t(Second << 8 | First);
  };
  std::string Out;
  Out.reserve(Units);
  for (std::size_t At = 0; At < Units;) {
    const TCodePointRead Read = ReadUtf16(UnitAt(At), UnitAt(At + 1));
    if (Read.Code == 0) return Out;
    AppendUtf8(Out, Read.Code);
    At += Read.Length;
  }
  if (Bytes.size() % 2 != 0) AppendUtf8(Out, ReplacementCharacter);
  return Out;
}

bool StartsWith(std::string_view Bytes, std::string_view Mark) {
  return Bytes.substr(0, Mark.size()) == Mark;
}

}  // namespace

std::string DecodeSettingsText(std::string_view Bytes) {
  if (StartsWith(Bytes, "\xEF\xBB\xBF")) return DecodeUtf8(Bytes.substr(3));
  if (StartsWith(Bytes, "\xFF\xFE")) return DecodeUtf16(Bytes.substr(2), false);
  if (StartsWith(Bytes, "\xFE\xFF")) return DecodeUtf16(Bytes.substr(2), true);
  return DecodeUtf8(Bytes);
}
