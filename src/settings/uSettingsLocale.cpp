#include <langinfo.h>
#include <locale.h>

#include <cstddef>
#include <cstring>

#include "settings/uSettings.h"

namespace {

// Constant-initialised: the load-time initializer may run before any other
// static object of the library is constructed.
constexpr std::size_t SeparatorCapacity = 8;
constinit char SeparatorBytes[SeparatorCapacity] = {'.'};
constinit std::size_t SeparatorLength = 1;

// A separator that could be mistaken for part of a number would make values
// ambiguous; such a locale is treated as unavailable.
bool UsableSeparator(const char* Text, std::size_t Length) {
  if (Length == 0 || Length > SeparatorCapacity) return false;
  for (std::size_t I = 0; I < Length; ++I) {
    const char C = Text[I];
    if (static_cast<unsigned char>(C) <= 32 || (C >= '0' && C <= '9') || C == '+' || C == '-' ||
        C == 'e' || C == 'E')
      return false;
  }
  return true;
}

void SetSeparator(const char* Text, std::size_t Length) {
  std::memcpy(SeparatorBytes, Text, Length);
  SeparatorLength = Length;
}

}  // namespace

void SettingsInitLocale() {
  SetSeparator(".", 1);
  // The user's locale is queried through a locale object of its own, so the
  // host process's locale is never changed.
  const locale_t User = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (User == static_cast<locale_t>(0)) return;
  const char* Radix = nl_langinfo_l(RADIXCHAR, User);
  if (Radix != nullptr) {
    const std::size_t Length = std::strlen(Radix);
    if (UsableSeparator(Radix, Length)) SetSeparator(Radix, Length);
  }
  freelocale(User);
}

std::string_view SettingsDecimalSeparator() {
  return std::string_view(SeparatorBytes, SeparatorLength);
}
