// The decimal-to-extended conversion of real settings, which rounds
// correctly, against the C library's strtold bit for bit, on numbers where
// glibc rounds correctly too (glibc 2.36 is one unit off on the exact
// expansions of some extended subnormals, none of them here): random numbers
// across the whole range, exact midpoints between neighbouring extended
// values and numbers a hair either side of them, digit strings long enough to
// need the sticky digit, and the edges of the range (the largest value, the
// subnormals, zero).
#include <locale.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "settings/uDecimalToExtended.h"

namespace {

// (-1)^Negative Whole.Fraction e Exponent as the C library reads it, in the
// "C" locale.
long double Library(bool Negative, const std::string& Whole, const std::string& Fraction, int Exponent) {
  const std::string Text = (Negative ? "-" : "") + (Whole.empty() ? "0" : Whole) + "." +
                           (Fraction.empty() ? "0" : Fraction) + "e" + std::to_string(Exponent);
  const locale_t Classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const long double Value = strtold_l(Text.c_str(), nullptr, Classic);
  freelocale(Classic);
  return Value;
}

// The conversions raise overflow, underflow and inexact on their way; the
// flags are put back after each test, so no later test inherits them.
class ExtendedConversion : public testing::Test {
 protected:
  void SetUp() override { std::fegetenv(&Saved); }
  void TearDown() override { std::fesetenv(&Saved); }
  std::fenv_t Saved;
};

// The bits of an extended value: its 64-bit significand and its sign and
// exponent.
bool SameExtended(long double A, long double B) { return std::memcmp(&A, &B, 10) == 0; }

void ExpectAsLibrary(bool Negative, const std::string& Whole, const std::string& Fraction, int Exponent) {
  const long double Expected = Library(Negative, Whole, Fraction, Exponent);
  const long double Got = DecimalToExtended(Negative, Whole, Fraction, Exponent);
  ASSERT_TRUE(SameExtended(Got, Expected)) << (Negative ? "-" : "") << Whole.substr(0, 40) << "."
                                           << Fraction.substr(0, 40) << (Fraction.size() > 40 ? "..." : "")
                                           << "e" << Exponent << ": " << static_cast<double>(Got) << " instead of "
                                           << static_cast<double>(Expected);
}

std::string RandomDigits(std::mt19937_64& Random, std::size_t Count) {
  std::string Digits(Count, '0');
  for (char& D : Digits) D = static_cast<char>('0' + Random() % 10);
  return Digits;
}

TEST_F(ExtendedConversion, RandomNumbersAcrossTheRange) {
  std::mt19937_64 Random(41);
  for (int Case = 0; Case < 20000; ++Case) {
    const std::string Whole = RandomDigits(Random, Random() % 24), Fraction = RandomDigits(Random, Random() % 24);
    int Exponent;
    switch (Case % 4) {
      case 0: Exponent = static_cast<int>(Random() % 81) - 40; break;
      case 1: Exponent = static_cast<int>(Random() % 9999) - 4999; break;
      case 2: Exponent = 4900 + static_cast<int>(Random() % 60); break;
      default: Exponent = -4990 + static_cast<int>(Random() % 60); break;
    }
    ExpectAsLibrary(Random() % 2, Whole, Fraction, Exponent);
  }
}

#if defined(__x86_64__)
// The exact decimal expansion of a binary128 value, as digits and a
// decimal exponent of the first digit.
void ExactDecimal(_Float128 Value, std::string& Digits, int& Exponent) {
  std::string Text(12100, '\0');
  const int Length = strfromf128(Text.data(), Text.size(), "%.11800e", Value);
  Text.resize(static_cast<std::size_t>(Length));
  const std::size_t E = Text.find('e');
  Digits = Text.substr(0, 1) + Text.substr(2, E - 2);
  Exponent = std::stoi(Text.substr(E + 1));
}

// Exact midpoints between neighbouring extended values (binary128 holds them
// exactly), and the same a hair above and below: ties go to even, anything
// off the tie to its side. Normal and subnormal values alike.
TEST_F(ExtendedConversion, MidpointsAndTheirNeighbours) {
  std::mt19937_64 Random(7);
  for (int Case = 0; Case < 300; ++Case) {
    long double Low;
    switch (Case % 3) {
      case 0: Low = std::ldexp(static_cast<long double>(Random() | (std::uint64_t{1} << 63)), static_cast<int>(Random() % 400) - 263); break;
      case 1: Low = std::ldexp(static_cast<long double>(Random() | (std::uint64_t{1} << 63)), static_cast<int>(Random() % 32000) - 16000 - 63); break;
      default: Low = std::ldexp(static_cast<long double>(Random() >> (Random() % 64)), -16445); break;
    }
    const long double High = std::nextafter(Low, std::numeric_limits<long double>::infinity());
    const _Float128 Mid = (static_cast<_Float128>(Low) + static_cast<_Float128>(High)) / 2;
    std::string Digits;
    int Exponent;
    ExactDecimal(Mid, Digits, Exponent);
    const std::string Whole = Digits.substr(0, 1), Fraction = Digits.substr(1);
    SCOPED_TRACE(Case);
    ExpectAsLibrary(false, Whole, Fraction, Exponent);
    ExpectAsLibrary(true, Whole, Fraction + "0000001", Exponent);
    // Just below: the expansion ends in a 5, so lower that digit to 4 and
    // fill with nines.
    std::string Below = Fraction;
    const std::size_t LastFive = Below.find_last_not_of('0');
    if (LastFive != std::string::npos && Below[LastFive] == '5') {
      Below[LastFive] = '4';
      Below.resize(LastFive + 1);
      Below += "999999999";
      ExpectAsLibrary(false, Whole, Below, Exponent);
    }
  }
}
#endif

TEST_F(ExtendedConversion, LongDigitStringsKeepTheirStickyDigit) {
  std::mt19937_64 Random(3);
  for (int Case = 0; Case < 20; ++Case) {
    const std::string Long = RandomDigits(Random, 12000 + Random() % 3000);
    ExpectAsLibrary(false, "", Long, static_cast<int>(Random() % 20) - 10);
    ExpectAsLibrary(false, Long.substr(0, 4000), Long.substr(4000), -4000 - static_cast<int>(Random() % 900));
  }
  // 0.5 + 2^-65 written out, then the same with a nonzero digit past
  // twelve thousand zeros.
  ExpectAsLibrary(false, "1", std::string(13000, '0') + "1", 0);
  ExpectAsLibrary(false, "", "5" + std::string(12500, '0') + "1", 0);
  ExpectAsLibrary(false, "", "5" + std::string(12500, '0'), 0);
}

TEST_F(ExtendedConversion, TheEdgesOfTheRange) {
  const struct {
    const char* Whole;
    const char* Fraction;
    int Exponent;
  } Edges[] = {
      {"1", "18973149535723176502", 4932},  // the largest value, rounded
      {"1", "18973149535723176508", 4932},  // just past the tie with 2^16384
      {"1", "2", 4932},                     {"9", "9", 4933},
      {"3", "6451995318824746025", -4951},  // the smallest subnormal
      {"1", "8225997659412373012", -4951},  // half of it: a tie, to zero
      {"1", "8225997659412373013", -4951},  {"1", "", -4952},
      {"3", "3621031431120935063", -4932},  // the smallest normal
      {"0", "", 0},                         {"", "000", 12},
      {"000000000000123", "4500000000", -3},
  };
  for (const auto& Edge : Edges)
    for (bool Negative : {false, true}) ExpectAsLibrary(Negative, Edge.Whole, Edge.Fraction, Edge.Exponent);
}

}  // namespace
