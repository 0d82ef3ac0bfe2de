#include "settings/uSettingsText.h"

#include <cstddef>
#include <cstdint>

#include "settings/uUtf8.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;

struct ByteRange {
  std::uint8_t Low;
  std::uint8_t High;
};

// Length of the well-formed UTF-8 sequence at the start of Bytes, or, when it
// is ill-formed, minus the length of its longest well-formed prefix (at least
// one byte). Mirrors the table of well-formed byte sequences in Unicode ch. 3.
std::ptrdiff_t Utf8Sequence(std::string_view Bytes) {
  const auto Lead = static_cast<std::uint8_t>(Bytes[0]);
  if (Lead < 0x80) return 1;
  std::size_t Length;
  ByteRange Second{0x80, 0xBF};
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    if (Lead == 0xE0) Second = {0xA0, 0xBF};
    if (Lead == 0xED) Second = {0x80, 0x9F};
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    if (Lead == 0xF0) Second = {0x90, 0xBF};
    if (Lead == 0xF4) Second = {0x80, 0x8F};
  } else {
    return -1;
  }
  for (std::size_t I = 1; I < Length; ++I) {
    const ByteRange Allowed = I == 1 ? Second : ByteRange{0x80, 0xBF};
    if (I >= Bytes.size()) return -static_cast<std::ptrdiff_t>(I);
    const auto Byte = static_cast<std::uint8_t>(Bytes[I]);
    if (Byte < Allowed.Low || Byte > Allowed.High) return -static_cast<std::ptrdiff_t>(I);
  }
  return static_cast<std::ptrdiff_t>(Length);
}

// Hand-edited files without a mark may hold bytes from a legacy code page.
// Each maximal ill-formed subsequence becomes one U+FFFD and reading goes on,
// so a stray byte in a comment or another section costs nothing, and a
// damaged value is simply not a number.
std::string DecodeUtf8(std::string_view Bytes) {
  std::string Out;
  Out.reserve(Bytes.size());
  std::size_t At = 0;
  while (At < Bytes.size() && Bytes[At] != '\0') {
    const std::ptrdiff_t Length = Utf8Sequence(Bytes.substr(At));
    if (Length > 0) {
      Out.append(Bytes.substr(At, static_cast<std::size_t>(Length)));
      At += static_cast<std::size_t>(Length);
    } else {
      AppendUtf8(Out, Replacement);
      At += static_cast<std::size_t>(-Length);
    }
  }
  return Out;
}

bool IsHighSurrogate(char32_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

// A lone surrogate, and an odd byte left at the end, become U+FFFD.
std::string DecodeUtf16(std::string_view Bytes, bool BigEndian) {
  const auto UnitAt = [&](std::size_t Index) -> char32_t {
    const auto First = static_cast<std::uint8_t>(Bytes[2 * Index]);
    const auto Second = static_cast<std::uint8_t>(Bytes[2 * Index + 1]);
    return BigEndian ? char32_t(First << 8 | Second) : char32_t(Second << 8 | First);
  };
  const std::size_t Units = Bytes.size() / 2;
  std::string Out;
  Out.reserve(Units);
  std::size_t At = 0;
  for (; At < Units; ++At) {
    char32_t Code = UnitAt(At);
    if (Code == 0) return Out;
    if (IsHighSurrogate(Code) && At + 1 < Units && IsLowSurrogate(UnitAt(At + 1))) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (UnitAt(At + 1) - 0xDC00);
      ++At;
    } else if (IsHighSurrogate(Code) || IsLowSurrogate(Code)) {
      Code = Replacement;
    }
    AppendUtf8(Out, Code);
  }
  if (Bytes.size() % 2 != 0) AppendUtf8(Out, Replacement);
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
