/*
 * Rewrites a plain decimal as an integer mantissa with an E exponent, so no decimal separator is
 * left. It gathers the digits, lowering the exponent by one for each digit after the point, adds
 * any written exponent, then strips leading zeros and moves trailing zeros into the exponent.
 */
#include "inputs/uSeparatorFreeReal.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// The plug-in's reader takes exponents up to a few thousand; this is far
// inside that, and far beyond any useful number of places.
constexpr long MaxWrittenExponent = 400;

}  // namespace

std::optional<std::string> SeparatorFreeReal(const std::string& Decimal) {
  std::size_t At = 0;
  std::string Sign;
  if (At < Decimal.size() && (Decimal[At] == '+' || Decimal[At] == '-')) {
    if (Decimal[At] == '-') Sign = "-";
    ++At;
  }
  std::string Digits;
  long Exponent = 0;
  bool SawPoint = false;
  for (; At < Decimal.size(); ++At) {
    const char C = Decimal[At];
    if (C >= '0' && C <= '9') {
      Digits += C;
      // Example: "0.65" gives the digits 065 and the exponent -2.
      if (SawPoint) --Exponent;
    } else if (C == '.' && !SawPoint) {
      SawPoint = true;
    } else {
      break;
    }
  }
  if (Digits.empty()) return std::nullopt;
  if (At < Decimal.size()) {
    if (Decimal[At] != 'e' && Decimal[At] != 'E') return std::nullopt;
    ++At;
    char* End = nullptr;
    const std::string Rest = Decimal.substr(At);
    // Refuses "1e" and "1e+"; strtol must also use up all of Rest.
    if (Rest.empty() || !(std::isdigit(static_cast<unsigned char>(Rest.back())))) return std::nullopt;
    errno = 0;
    const long Written = std::strtol(Rest.c_str(), &End, 10);
    if (*End != 0 || errno != 0 || Written < -MaxWrittenExponent || Written > MaxWrittenExponent) return std::nullopt;
    Exponent += Written;
  }
  // Zeros in front change nothing; zeros behind move into the exponent.
  const std::size_t First = Digits.find_first_not_of('0');
  // Any all-zero number, such as "0.000", becomes a plain "0" with no exponent.
  if (First == std::string::npos) {
    Digits.assign(1, '0');
    Exponent = 0;
  } else {
    const std::size_t Last = Digits.find_last_not_of('0');
    // Example: "0.5000" gives the digits 05000 with exponent -4; Last is 1, so the exponent grows
    // by 3 to -1, the digits become "5" and the result is "5E-1".
    Exponent += static_cast<long>(Digits.size() - 1 - Last);
    Digits = Digits.substr(First, Last - First + 1);
  }
  // Checked again, since moving trailing zeros can push an exponent that was within range past the
  // limit.
  if (Exponent < -MaxWrittenExponent || Exponent > MaxWrittenExponent) return std::nullopt;
  std::string Text = Sign + Digits;
  if (Exponent != 0) {
    Text += 'E';
    Text += std::to_string(Exponent);
  }
  return Text;
}
