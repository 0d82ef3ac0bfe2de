/*
 * Prints the plug-in's name and the values its registration call hands back, with the date stamp
 * also shown as a calendar date. IsoDateTime splits the day count into whole days and a time of
 * day. It then shifts the days by whole 400-year cycles before converting them, which keeps the
 * year in range.
 */
#include "call/uInfo.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/uHostError.h"
#include "call/uPluginLoader.h"
#include "plugin/uGreltDate.h"
#include "plugin/uHostString.h"

namespace {

using namespace std::chrono;

// The Gregorian calendar repeats every 400 years, 146097 days; taking whole
// cycles off first keeps std::chrono::year (±32767) in range for any count
// the caller lets through.
constexpr long long DaysPerCycle = 146097;

}  // namespace

std::string IsoDateTime(double DayCount) {
  // Far outside any calendar a person would read: show the number only.
  if (!std::isfinite(DayCount) || std::fabs(DayCount) > 1e8) return "not a date";
  // Rounded to whole seconds first, so a fraction of 0.5 gives 12:00:00 exactly, and a time a
  // moment before midnight rounds into the next day.
  const seconds SinceEpoch{std::llround(DayCount * 86400.0)};
  const days Day = floor<days>(SinceEpoch);
  const hh_mm_ss Time{SinceEpoch - Day};
  // Floor division: for Day -1, -1 / 146097 is 0 with remainder -1, so Cycles is -1; the date is
  // worked out 146096 days on, and 400 years are taken off its year.
  const long long Cycles = Day.count() / DaysPerCycle - (Day.count() % DaysPerCycle < 0);
  const year_month_day Date{DayCountEpoch + (Day - days{Cycles * DaysPerCycle})};
  char Text[64];
  std::snprintf(Text, sizeof Text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                static_cast<int>(Date.year()) + Cycles * 400, static_cast<unsigned>(Date.month()),
                static_cast<unsigned>(Date.day()), static_cast<long long>(Time.hours().count()),
                static_cast<long long>(Time.minutes().count()), static_cast<long long>(Time.seconds().count()));
  return Text;
}

int InfoCommand(const TInfoOptions& Options) {
  TPluginScope Scope(Options.PluginPath);
  const TPlugin& Plugin = Scope.Plugin;
  const char16_t* Name = Plugin.Name();
  const char16_t *TypeTag = nullptr, *ShortCode = nullptr, *Key = nullptr, *Group = nullptr;
  // Starts as all ones, so a value the call leaves unwritten prints as 4294967295 rather than
  // passing for a real zero.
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
