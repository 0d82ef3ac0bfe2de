// UTF-8 and UTF-16, read and written in one place: the host's strings, the
// settings file's text, the stand-in host's paths and the tests all go
// through these few functions, so a code point reads the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// One code point read from the front of a text, and how many code units
// (bytes for UTF-8, 16-bit units for UTF-16) it took. Wellformed is false
// when the units were not a valid encoding and Code is U+FFFD in their place.
struct TCodePointRead {
  char32_t Code;
  std::size_t Length;
  bool Wellformed;
};

constexpr bool IsHighSurrogate(char32_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

// The code point that begins with the UTF-16 unit First, Next being the unit
// after it (0 at the end of the text). A high surrogate followed by a low one
// joins into one code point; a surrogate on its own reads as U+FFFD.
constexpr TCodePointRead ReadUtf16(char32_t First, char32_t Next) {
  if (IsHighSurrogate(First) && IsLowSurrogate(Next))
    return {0x10000 + ((First - 0xD800) << 10) + (Next - 0xDC00), 2, true};
  if (IsHighSurrogate(First) || IsLowSurrogate(First)) return {ReplacementCharacter, 1, false};
  return {First, 1, true};
}

// The code point at the front of non-empty UTF-8 Bytes. Well-formed means the
// table of well-formed byte sequences in Unicode chapter 3 (no overlong forms,
// no surrogates, nothing above U+10FFFF). Otherwise the maximal ill-formed
// subsequence there (the longest prefix of a well-formed sequence, at least
// one byte) reads as one U+FFFD.
constexpr TCodePointRead ReadUtf8(std::string_view Bytes) {
  const auto Lead = static_cast<std::uint8_t>(Bytes[0]);
  if (Lead < 0x80) return {Lead, 1, true};
  std::size_t Length = 0;
  char32_t Code = 0;
  std::uint8_t SecondLow = 0x80, SecondHigh = 0xBF;
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2, Code = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3, Code = Lead & 0x0F;
    if (Lead == 0xE0) SecondLow = 0xA0;
    if (Lead == 0xED) SecondHigh = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4, Code = Lead & 0x07;
    if (Lead == 0xF0) SecondLow = 0x90;
    if (Lead == 0xF4) SecondHigh = 0x8F;
  } else {
    return {ReplacementCharacter, 1, false};
  }
  for (std::size_t I = 1; I < Length; ++I) {
    const std::uint8_t Low = I == 1 ? SecondLow : 0x80;
    const std::uint8_t High = I == 1 ? SecondHigh : 0xBF;
    if (I >= Bytes.size()) return {ReplacementCharacter, I, false};
    const auto Byte = static_cast<std::uint8_t>(Bytes[I]);
    if (Byte < Low || Byte > High) return {ReplacementCharacter, I, false};
    Code = (Code << 6) | (Byte & 0x3F);
  }
  return {Code, Length, true};
}

// The UTF-8 bytes of Code written to Out; returns how many (1 to 4).
constexpr std::size_t EncodeUtf8(char32_t Code, char (&Out)[4]) {
  if (Code < 0x80) {
    Out[0] = static_cast<char>(Code);
    return 1;
  }
  if (Code < 0x800) {
    Out[0] = static_cast<char>(0xC0 | (Code >> 6));
    Out[1] = static_cast<char>(0x80 | (Code & 0x3F));
    return 2;
  }
  if (Code < 0x10000) {
    Out[0] = static_cast<char>(0xE0 | (Code >> 12));
    Out[1] = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out[2] = static_cast<char>(0x80 | (Code & 0x3F));
    return 3;
  }
  Out[0] = static_cast<char>(0xF0 | (Code >> 18));
  Out[1] = static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
  Out[2] = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
  Out[3] = static_cast<char>(0x80 | (Code & 0x3F));
  return 4;
}

inline void AppendUtf8(std::string& Out, char32_t Code) {
  char Bytes[4];
  Out.append(Bytes, EncodeUtf8(Code, Bytes));
}

inline void AppendUtf16(std::u16string& Out, char32_t Code) {
  if (Code >= 0x10000) {
    Out += static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10));
    Out += static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF));
  } else {
    Out += static_cast<char16_t>(Code);
  }
}

// UTF-8 to UTF-16 with nothing replaced: nothing at all when the text is not
// well-formed or holds a NUL, since such a text could not come back unchanged
// from the other side.
inline std::optional<std::u16string> Utf8ToUtf16(std::string_view Text) {
  std::u16string Out;
  while (!Text.empty()) {
    const TCodePointRead Read = ReadUtf8(Text);
    if (!Read.Wellformed || Read.Code == 0) return std::nullopt;
    AppendUtf16(Out, Read.Code);
    Text.remove_prefix(Read.Length);
  }
  return Out;
}
