// Reads a real setting's value text.
#pragma once

#include <optional>
#include <string_view>

// An optional "+" or "-"; a mantissa of digits, optionally Separator and more
// digits (either group may be empty, not both with no Separator); optionally
// "E" or "e", an optional sign and digits, read only while the exponent is
// below 500. Nothing may follow. The number is rounded to the x87 extended
// format (no value if it is too large for it), then to double: beyond the
// double range it is an infinity of its sign. Rounds to nearest whatever the
// thread's rounding mode, and raises no floating-point exception.
std::optional<double> ReadRealValue(std::string_view Text, std::string_view Separator);

// Value rounded to single precision, to nearest, an infinity of its sign
// beyond the single range; raises no floating-point exception.
float RoundToSingle(double Value);
