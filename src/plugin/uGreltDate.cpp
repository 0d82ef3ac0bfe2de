/*
 * Turns a calendar date and time into a fractional day count from DayCountEpoch; GreltDate feeds
 * it fixed values.
 */
#include "plugin/uGreltDate.h"

#include <chrono>

namespace {

constexpr double MillisecondsPerDay = 86400000.0;

}  // namespace

double EncodeDayCount(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  using namespace std::chrono;
  const sys_days Date{year{Year} / month{static_cast<unsigned>(Month)} / day{static_cast<unsigned>(Day)}};
  const long Days = static_cast<long>((Date - DayCountEpoch).count());
  // For example, 12:00:00 gives 43,200,000 ms, which is 0.5 of a day.
  const long Milliseconds = ((Hour * 60L + Minute) * 60L + Second) * 1000L;
  return static_cast<double>(Days) + static_cast<double>(Milliseconds) / MillisecondsPerDay;
}

double GreltDate() { return EncodeDayCount(2026, 12, 14, 9, 30, 0); }
