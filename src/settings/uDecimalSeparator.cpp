#include "settings/uDecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace {

// A separator that could be mistaken for part of a number would make values
// ambiguous; such a locale is treated as unavailable.
bool UsableSeparator(const char* Text, std::size_t Length) {
  if (Length == 0 || Length > TDecimalSeparator::Capacity) return false;
  for (std::size_t I = 0; I < Length; ++I) {
    const char C = Text[I];
    if (static_cast<unsigned char>(C) <= 32 || (C >= '0' && C <= '9') || C == '+' || C == '-' ||
        C == 'e' || C == 'E')
      return false;
  }
  return true;
}

}  // namespace

TDecimalSeparator UserDecimalSeparator() {
  TDecimalSeparator Separator;
  const locale_t User = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (User == static_cast<locale_t>(0)) return Separator;
  const char* Radix = nl_langinfo_l(RADIXCHAR, User);
  if (Radix != nullptr) {
    const std::size_t Length = std::strlen(Radix);
    if (UsableSeparator(Radix, Length)) {
      std::memcpy(Separator.Bytes, Radix, Length);
      Separator.Length = Length;
    }
  }
  freelocale(User);
  return Separator;
}
