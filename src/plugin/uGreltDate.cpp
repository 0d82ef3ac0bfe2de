#include "plugin/uGreltDate.h"

namespace {

// Days from 1 January 1970 in the proleptic Gregorian calendar.
long DaysFromCivil(long Year, unsigned Month, unsigned Day) {
  Year -= Month <= 2;
  const long Era = (Year >= 0 ? Year : Year - 399) / 400;
  const unsigned YearOfEra = static_cast<unsigned>(Year - Era * 400);
  const unsigned DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const unsigned DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + static_cast<long>(DayOfEra) - 719468;
}

constexpr long DaysFrom1899To1970 = 25569;
constexpr double MillisecondsPerDay = 86400000.0;

}  // namespace

double EncodeDayCount(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  const long Days = DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) +
                    DaysFrom1899To1970;
  const long Milliseconds = ((Hour * 60L + Minute) * 60L + Second) * 1000L;
  return static_cast<double>(Days) + static_cast<double>(Milliseconds) / MillisecondsPerDay;
}

double GreltDate() { return EncodeDayCount(2026, 12, 14, 9, 30, 0); }
