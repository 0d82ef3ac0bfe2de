// The user's decimal separator as the tool reads settings files with it: the
// plug-in takes its own at load (beside its entry points); the tool, which
// reads settings files as the plug-in would in its own process, takes it once
// here and hands it out after.
#pragma once

#include <string_view>

// Takes the separator of the user's locale (again: a later call changes
// nothing unless the locale did).
void SettingsInitLocale();
// The separator taken; a full stop until SettingsInitLocale has run, and
// when the user's locale is unavailable.
std::string_view SettingsDecimalSeparator();
