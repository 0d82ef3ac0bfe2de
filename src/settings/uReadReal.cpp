#include "settings/uReadReal.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "settings/uDecimalToExtended.h"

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
  const int Exponent = Number.ExponentNegative ? -static_cast<int>(Number.Exponent) : static_cast<int>(Number.Exponent);
  return DecimalToExtended(Number.Negative, Number.Whole, Number.Fraction, Exponent);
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
