// The stand-in host's copy of the user's decimal separator, taken once. The
// plug-in keeps its own beside its entry points and never links this file.
#include "settings/uDecimalSeparator.h"
#include "settings/uSettings.h"

namespace {

constinit TDecimalSeparator HostSeparator;

}  // namespace

void SettingsInitLocale() { HostSeparator = UserDecimalSeparator(); }

std::string_view SettingsDecimalSeparator() { return HostSeparator.View(); }
