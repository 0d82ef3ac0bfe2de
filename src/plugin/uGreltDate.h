// The registration date stamp: a day count since 30 December 1899 whose
// fraction is the time of day.
#pragma once

#include <chrono>

// Day 0 of the day count; header-only so that the stand-in host shows the
// stamp as a date from the same day 0.
inline constexpr std::chrono::sys_days DayCountEpoch{std::chrono::year{1899} / std::chrono::December / 30};

// Days since 30 December 1899 for a calendar date, plus the time of day as a
// fraction of 24 hours.
double EncodeDayCount(int Year, int Month, int Day, int Hour, int Minute, int Second);

// The build's fixed date and time, encoded on every call.
double GreltDate();
