#include "settings/uReadReal.h"

#include <locale.h>
#include <stdlib.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "real settings are read in the x87 extended format");
#endif

namespace {

constexpr unsigned ExponentReadLimit = 500;

std::string_view TakeDigits(std::string_view& Text) {
  std::size_t Count = 0;
  while (Count < Text.size() && Text[Count] >= '0' && Text[Count] <= '9') ++Count;
  const std::string_view Digits = Text.substr(0, Count);
  Text.remove_prefix(Count);
  return Digits;
}

bool TakeSign(std::string_view& Text) {
  const bool Negative = Text.starts_with('-');
  if (Negative || Text.starts_with('+')) Text.remove_prefix(1);
  return Negative;
}

struct DecimalNumber {
  bool Negative = false;
  std::string_view Whole;
  std::string_view Fraction;
  bool ExponentNegative = false;
  unsigned Exponent = 0;
};

std::optional<DecimalNumber> ParseDecimal(std::string_view Text, std::string_view Separator) {
  DecimalNumber Number;
  Number.Negative = TakeSign(Text);
  Number.Whole = TakeDigits(Text);
  const bool HasSeparator = !Separator.empty() && Text.starts_with(Separator);
  if (HasSeparator) {
    Text.remove_prefix(Separator.size());
    Number.Fraction = TakeDigits(Text);
  }
  if (Number.Whole.empty() && !HasSeparator) return std::nullopt;

  if (Text.starts_with('E') || Text.starts_with('e')) {
    Text.remove_prefix(1);
    Number.ExponentNegative = TakeSign(Text);
    for (const char Digit : TakeDigits(Text)) {
      if (Number.Exponent >= ExponentReadLimit) return std::nullopt;
      Number.Exponent = Number.Exponent * 10 + static_cast<unsigned>(Digit - '0');
    }
  }
  if (!Text.empty()) return std::nullopt;
  return Number;
}

// Conversions go through the "C" locale whatever the process's locale is.
// Asked for at each conversion (the C library hands out its built-in object
// for "C") rather than kept: the reader keeps no state between calls.
struct TClassicLocale {
  const locale_t Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  ~TClassicLocale() {
    if (Locale != static_cast<locale_t>(0)) freelocale(Locale);
  }
  TClassicLocale() = default;
  TClassicLocale(const TClassicLocale&) = delete;
  TClassicLocale& operator=(const TClassicLocale&) = delete;
};

// The host may run with floating-point traps enabled, and a number too large
// for a format raises an overflow on its way there. Everything a value goes
// through is done with every exception masked and rounding to nearest; the
// environment then comes back exactly as it was, flags included.
struct QuietFloatingPoint {
  std::fenv_t Saved;
  QuietFloatingPoint() {
    std::feholdexcept(&Saved);
    std::fesetround(FE_TONEAREST);
  }
  ~QuietFloatingPoint() { std::fesetenv(&Saved); }
  QuietFloatingPoint(const QuietFloatingPoint&) = delete;
  QuietFloatingPoint& operator=(const QuietFloatingPoint&) = delete;
};

// Correctly rounded to the extended format; an infinity when the number is
// too large for it.
std::optional<long double> ToExtended(const DecimalNumber& Number) {
  const TClassicLocale ClassicLocale;
  const locale_t Classic = ClassicLocale.Locale;
  if (Classic == static_cast<locale_t>(0)) return std::nullopt;
  std::string Normalised;
  Normalised.reserve(Number.Whole.size() + Number.Fraction.size() + 16);
  if (Number.Negative) Normalised += '-';
  Normalised += Number.Whole.empty() ? std::string_view("0") : Number.Whole;
  Normalised += '.';
  Normalised += Number.Fraction.empty() ? std::string_view("0") : Number.Fraction;
  Normalised += Number.ExponentNegative ? "e-" : "e";
  Normalised += std::to_string(Number.Exponent);

  char* End = nullptr;
  const long double Value = strtold_l(Normalised.c_str(), &End, Classic);
  if (End != Normalised.c_str() + Normalised.size()) return std::nullopt;
  return Value;
}

// Out of line, so no conversion can be moved outside the quiet environment.
[[gnu::noinline]] std::optional<double> ToDouble(const DecimalNumber& Number) {
  const std::optional<long double> Extended = ToExtended(Number);
  if (!Extended || std::isinf(*Extended)) return std::nullopt;
  return static_cast<double>(*Extended);
}

[[gnu::noinline]] float NarrowToSingle(double Value) { return static_cast<float>(Value); }

}  // namespace

std::optional<double> ReadRealValue(std::string_view Text, std::string_view Separator) {
  const std::optional<DecimalNumber> Number = ParseDecimal(Text, Separator);
  if (!Number) return std::nullopt;
  const QuietFloatingPoint Quiet;
  return ToDouble(*Number);
}

float RoundToSingle(double Value) {
  const QuietFloatingPoint Quiet;
  return NarrowToSingle(Value);
}
