/*
 * Keeps the decimal separator of the user's locale, taken once, for settings reading to use
 * afterwards.
 */
#include "inputs/uSettingsLocale.h"

#include "settings/uDecimalSeparator.h"

namespace {

constinit TDecimalSeparator HostSeparator;

}  // namespace

void SettingsInitLocale() { HostSeparator = UserDecimalSeparator(); }

std::string_view SettingsDecimalSeparator() { return HostSeparator.View(); }
