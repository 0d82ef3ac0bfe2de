/*
 * Loads the plug-in, calls its name and registration entry points, and prints each value they give
 * back on a labelled line, with the date stamp shown both as a raw number and as an ISO 8601 time.
 * IsoDateTime reads that stamp as days counted from 1899-12-30 (day 0), shifts it to days since
 * 1970, and leaves the calendar arithmetic to CivilFromDays. The library is unloaded when
 * InfoCommand's scope ends, whether by return or by exception.
 */
#include "uInfo.h"

#include <cmath>
#include <cstdio>

#include "uHostError.h"
#include "uPluginLoader.h"
#include "plugin/uHostString.h"

namespace {

// Civil date from days since 1 January 1970, proleptic Gregorian calendar.
void CivilFromDays(long long Days, long long& Year, int& Month, int& Day) {
  Days += 719468;
  // Division is rounded down for negative days, so Era counts whole 400-year cycles and DayOfEra
  // stays non-negative.
  const long long Era = (Days >= 0 ? Days : Days - 146096) / 146097;
  const long long DayOfEra = Days - Era * 146097;
  const long long YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const long long DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const long long MonthIndex = (5 * DayOfYear + 2) / 153;
  Day = static_cast<int>(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
  Month = static_cast<int>(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
  Year = YearOfEra + Era * 400 + (Month <= 2);
}

constexpr long long DaysFrom1899To1970 = 25569;

}  // namespace

std::string IsoDateTime(double DayCount) {
  // Far outside any calendar a person would read: show the number only.
  if (!std::isfinite(DayCount) || std::fabs(DayCount) > 1e8) return "not a date";
  const long long Seconds = std::llround(DayCount * 86400.0);
  long long Days = Seconds / 86400;
  long long Rest = Seconds % 86400;
  // Division truncates toward zero, so a negative remainder moves back one day: -0.25 gives Days 0
  // and Rest -21600, which become Days -1 and Rest 64800, 18:00 on the day before.
  if (Rest < 0) Rest += 86400, --Days;
  long long Year;
  int Month, Day;
  CivilFromDays(Days - DaysFrom1899To1970, Year, Month, Day);
  char Text[64];
  std::snprintf(Text, sizeof Text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld", Year, Month, Day, Rest / 3600,
                Rest / 60 % 60, Rest % 60);
  return Text;
}

int InfoCommand(const TInfoOptions& Options) {
  TPluginScope Scope(Options.PluginPath);
  const TPlugin& Plugin = Scope.Plugin;
  const char16_t* Name = Plugin.Name();
  const char16_t *TypeTag = nullptr, *ShortCode = nullptr, *Key = nullptr, *Group = nullptr;
  // These are starting values the plug-in may overwrite; one left untouched prints as 4294967295
  // or 0.
  std::uint32_t Zero = 0xFFFFFFFFu;
  double Date = 0;
  const std::uint32_t Result = Plugin.Rgst(&TypeTag, &ShortCode, &Key, &Group, &Zero, &Date);
  std::printf("name:       %s\n", Utf16ToUtf8(Name).c_str());
  std::printf("type tag:   %s\n", Utf16ToUtf8(TypeTag).c_str());
  std::printf("short code: %s\n", Utf16ToUtf8(ShortCode).c_str());
  std::printf("key:        %s\n", Utf16ToUtf8(Key).c_str());
  std::printf("group:      %s\n", Utf16ToUtf8(Group).c_str());
  std::printf("zero value: %u\n", Zero);
  std::printf("date stamp: %.17g (%s)\n", Date, IsoDateTime(Date).c_str());
  std::printf("returned:   %u\n", Result);
  std::printf("library:    %s\n", Plugin.Path.c_str());
  return 0;
}
