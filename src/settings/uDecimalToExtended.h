// A decimal number rounded to the x87 extended format, correctly (to
// nearest, ties to even), on big integers in heap memory: the C library's
// conversion keeps several kilobytes of work space on the stack, more than a
// host thread with a small stack may have left.
#pragma once

#include <string_view>

// Sign, the digits before and after the decimal separator (either may be
// empty; only '0' to '9'), and a decimal exponent: (-1)^Negative x
// Whole.Fraction x 10^Exponent, rounded to the extended format's 64-bit
// significand and exponent range, its subnormals included; an infinity of
// the sign beyond the largest finite value, a zero of the sign below half
// the smallest subnormal. Touches no floating-point flag it does not set on
// purpose (callers run it with exceptions masked); throws std::bad_alloc.
long double DecimalToExtended(bool Negative, std::string_view Whole, std::string_view Fraction, int Exponent);
