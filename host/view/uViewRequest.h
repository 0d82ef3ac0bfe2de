// What one request of the preview page may carry: a shape, a grid size and
// the five settings and the seamless mode, each checked exactly as the
// command line checks it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "uArgs.h"

// Query parameters as received: name and decoded value.
using TViewParams = std::vector<std::pair<std::string, std::string>>;

// The apply options the request stands for. Only the shape, the size and the
// settings are ever set: no file name, record or other option can come from
// a request. Throws a usage HostError with the command line's message for a
// bad value (each goes through its option's check in uOptionRules), and one
// naming an unknown, repeated or missing parameter.
TApplyOptions ViewRequestOptions(const TViewParams& Params);
