// A decimal number written so that a reader of any locale takes it as it is.
#pragma once

#include <optional>
#include <string>

// "0.65" -> "65E-2", "+1.5e3" -> "15E2", "0.5000" -> "5E-1": the same
// number exactly, without leading or trailing zeros, so that any number of
// them reads back as written. Nothing when the text is not a plain decimal
// number (optional sign, digits with at most one full stop, optional
// exponent), or when even so its exponent lies beyond +-400 (more places
// than the plug-in's reader takes).
std::optional<std::string> SeparatorFreeReal(const std::string& Decimal);
