// A request target split into its path and its decoded query parameters, as
// a browser's URLSearchParams writes them ("+" a space, "%XX" a byte).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "view/uViewRequest.h"

struct TViewTarget {
  std::string Path;  // as sent: no file is found through an escaped name
  TViewParams Params;
};

// Nothing when the query holds a malformed escape ("%G1", a lone "%").
std::optional<TViewTarget> SplitTarget(std::string_view Target);
