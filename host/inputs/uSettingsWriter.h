// The settings file of one call, as text (the plug-in only ever reads it).
#pragma once

#include <string>

#include "inputs/uSettingsValues.h"

// The file's content: section [Setup] and one line per value given.
std::string FormatSettingsFile(const TSettingsValues& Values);
