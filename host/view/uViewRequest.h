// What one request of the preview page may carry: a shape, a grid size and
// the five settings and the seamless mode, each checked by the command
// line's own rule and refused in the page's words.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "call/uCallRequest.h"

// Query parameters as received: name and decoded value.
using TViewParams = std::vector<std::pair<std::string, std::string>>;

// The call request the page's request stands for, built as the command line
// builds one. Only the shape, the size and the settings are ever set: no file
// name, record or output can come from a request. A seed left out or empty is drawn here (DrawSeed), so the
// answer can report it and the page show it. Throws a usage HostError whose
// message is for the page's user ("Size must be ..."), for a bad value (each
// goes through its option's check in uOptionRules) and for an unknown,
// repeated or missing parameter.
TCallRequest ViewCallRequest(const TViewParams& Params);
