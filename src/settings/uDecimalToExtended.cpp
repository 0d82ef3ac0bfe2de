#include "settings/uDecimalToExtended.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// A non-negative integer, 32 bits a limb, least significant limb first, with
// no leading zero limbs.
using TBig = std::vector<std::uint32_t>;

void Trim(TBig& X) {
  while (!X.empty() && X.back() == 0) X.pop_back();
}

void MultiplyAdd(TBig& X, std::uint32_t Factor, std::uint32_t Add) {
  std::uint64_t Carry = Add;
  for (std::uint32_t& Limb : X) {
    const std::uint64_t Product = std::uint64_t{Limb} * Factor + Carry;
    Limb = static_cast<std::uint32_t>(Product);
    Carry = Product >> 32;
  }
  if (Carry != 0) X.push_back(static_cast<std::uint32_t>(Carry));
}

// X times 10^Power.
void TimesPowerOfTen(TBig& X, int Power) {
  for (; Power >= 9; Power -= 9) MultiplyAdd(X, 1000000000u, 0);
  static constexpr std::uint32_t Small[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  if (Power > 0) MultiplyAdd(X, Small[Power], 0);
}

std::size_t BitLength(const TBig& X) {
  if (X.empty()) return 0;
  return 32 * (X.size() - 1) + (32 - static_cast<std::size_t>(__builtin_clz(X.back())));
}

bool Bit(const TBig& X, std::size_t Index) {
  const std::size_t Limb = Index / 32;
  return Limb < X.size() && ((X[Limb] >> (Index % 32)) & 1u) != 0;
}

// Whether any bit below Index is set.
bool AnyBelow(const TBig& X, std::size_t Index) {
  const std::size_t Limb = Index / 32;
  for (std::size_t I = 0; I < Limb && I < X.size(); ++I)
    if (X[I] != 0) return true;
  if (Limb < X.size() && (X[Limb] & ((std::uint32_t{1} << (Index % 32)) - 1u)) != 0) return true;
  return false;
}

TBig ShiftedLeft(const TBig& X, std::size_t Bits) {
  TBig Out(X.size() + Bits / 32 + 1, 0);
  const std::size_t Limbs = Bits / 32, Rest = Bits % 32;
  for (std::size_t I = 0; I < X.size(); ++I) {
    const std::uint64_t Wide = std::uint64_t{X[I]} << Rest;
    Out[I + Limbs] |= static_cast<std::uint32_t>(Wide);
    Out[I + Limbs + 1] |= static_cast<std::uint32_t>(Wide >> 32);
  }
  Trim(Out);
  return Out;
}

bool AtLeast(const TBig& A, const TBig& B) {
  if (A.size() != B.size()) return A.size() > B.size();
  for (std::size_t I = A.size(); I-- > 0;)
    if (A[I] != B[I]) return A[I] > B[I];
  return true;
}

// A -= B, for A >= B.
void Subtract(TBig& A, const TBig& B) {
  std::int64_t Borrow = 0;
  for (std::size_t I = 0; I < A.size(); ++I) {
    std::int64_t D = std::int64_t{A[I]} - (I < B.size() ? std::int64_t{B[I]} : 0) - Borrow;
    Borrow = D < 0;
    if (D < 0) D += std::int64_t{1} << 32;
    A[I] = static_cast<std::uint32_t>(D);
  }
  Trim(A);
}

TBig ShiftedRight(const TBig& X, std::size_t Bits) {
  const std::size_t Limbs = Bits / 32, Rest = Bits % 32;
  if (Limbs >= X.size()) return {};
  TBig Out(X.size() - Limbs, 0);
  for (std::size_t I = 0; I < Out.size(); ++I) {
    const std::uint64_t Wide =
        std::uint64_t{X[I + Limbs]} | (I + Limbs + 1 < X.size() ? std::uint64_t{X[I + Limbs + 1]} << 32 : 0);
    Out[I] = static_cast<std::uint32_t>(Wide >> Rest);
  }
  Trim(Out);
  return Out;
}

// Numerator / Divisor (Divisor > 0), and whether a remainder is left. The
// quotient is short (the numerator is some 70 bits longer than the divisor),
// so it is found bit by bit from the numerator's top.
TBig Divide(const TBig& Numerator, const TBig& Divisor, bool& Remainder) {
  const std::size_t Bits = BitLength(Numerator), DivisorBits = BitLength(Divisor);
  if (Bits < DivisorBits) {
    Remainder = !Numerator.empty();
    return {};
  }
  const std::size_t QuotientBits = Bits - DivisorBits + 1;
  TBig Rest = ShiftedRight(Numerator, QuotientBits);  // shorter than Divisor, so below it
  TBig Quotient((QuotientBits + 31) / 32, 0);
  for (std::size_t I = QuotientBits; I-- > 0;) {
    MultiplyAdd(Rest, 2, Bit(Numerator, I) ? 1u : 0u);
    if (AtLeast(Rest, Divisor)) {
      Subtract(Rest, Divisor);
      Quotient[I / 32] |= std::uint32_t{1} << (I % 32);
    }
  }
  Trim(Quotient);
  Remainder = !Rest.empty();
  return Quotient;
}

// The extended format: 64-bit significands, binary exponents of normal
// values from -16382 to 16383, subnormals down to 2^-16445.
constexpr int Significand = 64, MinExponent = -16382, MaxExponent = 16383;
// Midpoints between extended values have at most some 11,500 significant
// decimal digits; beyond that a digit only tells whether the number lies
// above the digits kept.
constexpr std::size_t DigitsKept = 12000;

// X x 2^Scale (X > 0), with Sticky standing for something more below X's
// last bit, rounded to the extended format.
long double Round(const TBig& X, long Scale, bool Sticky) {
  const long Length = static_cast<long>(BitLength(X));
  const long Exponent = Length - 1 + Scale;  // of X's leading bit
  if (Exponent > MaxExponent) return std::numeric_limits<long double>::infinity();
  // Bits the result can hold at this exponent: fewer among the subnormals.
  const long Precision = Exponent >= MinExponent ? Significand : Significand - (MinExponent - Exponent);
  if (Precision < 0) return 0.0L;  // below half the smallest subnormal
  std::uint64_t Kept = 0;
  for (long I = 0; I < Precision; ++I) Kept = Kept << 1 | (Bit(X, static_cast<std::size_t>(Length - 1 - I)) ? 1u : 0u);
  const long RoundAt = Length - 1 - Precision;  // the first bit not kept
  const bool RoundBit = RoundAt >= 0 && Bit(X, static_cast<std::size_t>(RoundAt));
  const bool Below = Sticky || (RoundAt > 0 && AnyBelow(X, static_cast<std::size_t>(RoundAt)));
  long double Value = static_cast<long double>(Kept);
  if (RoundBit && (Below || (Kept & 1u) != 0)) Value += 1.0L;  // exact: Kept + 1 fits 65 bits only at 2^64, a power of two
  return std::ldexp(Value, static_cast<int>(Exponent - (Precision - 1)));
}

}  // namespace

long double DecimalToExtended(bool Negative, std::string_view Whole, std::string_view Fraction, int Exponent) {
  std::string Digits;
  Digits.reserve(Whole.size() + Fraction.size());
  Digits.append(Whole).append(Fraction);
  long Power = static_cast<long>(Exponent) - static_cast<long>(Fraction.size());
  // Leading zeros say nothing; trailing ones move into the exponent.
  const std::size_t First = Digits.find_first_not_of('0');
  const long double Signed = Negative ? -1.0L : 1.0L;
  if (First == std::string::npos) return Signed * 0.0L;
  const std::size_t Last = Digits.find_last_not_of('0');
  Power += static_cast<long>(Digits.size() - 1 - Last);
  Digits = Digits.substr(First, Last - First + 1);

  // The number lies in [10^(Count - 1 + Power), 10^(Count + Power)).
  const long Count = static_cast<long>(Digits.size());
  if (Count - 1 + Power > 4933) return Signed * std::numeric_limits<long double>::infinity();  // > 1.2e4932
  if (Count + Power < -4952) return Signed * 0.0L;  // < half of 2^-16445
  bool Sticky = false;
  if (Digits.size() > DigitsKept) {
    Sticky = true;  // the last kept digit is followed by a nonzero one
    Power += static_cast<long>(Digits.size() - DigitsKept);
    Digits.resize(DigitsKept);
  }

  TBig Number;
  for (std::size_t At = 0; At < Digits.size(); At += 9) {
    const std::size_t Take = std::min<std::size_t>(9, Digits.size() - At);
    std::uint32_t Chunk = 0, Scale = 1;
    for (std::size_t I = 0; I < Take; ++I) {
      Chunk = Chunk * 10 + static_cast<std::uint32_t>(Digits[At + I] - '0');
      Scale *= 10;
    }
    MultiplyAdd(Number, Scale, Chunk);
  }
  if (Power >= 0) {
    TimesPowerOfTen(Number, static_cast<int>(Power));
    return Signed * Round(Number, 0, Sticky);
  }
  TBig Divisor{1};
  TimesPowerOfTen(Divisor, static_cast<int>(-Power));
  // Enough quotient bits for the significand, the rounding bit and a guard.
  const long Extra = static_cast<long>(BitLength(Divisor)) - static_cast<long>(BitLength(Number)) + Significand + 3;
  const std::size_t Shift = Extra > 0 ? static_cast<std::size_t>(Extra) : 0;
  bool Remainder = false;
  const TBig Quotient = Divide(ShiftedLeft(Number, Shift), Divisor, Remainder);
  return Signed * Round(Quotient, -static_cast<long>(Shift), Sticky || Remainder);
}
