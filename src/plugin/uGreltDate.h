// The registration date stamp: a day count since 30 December 1899 whose
// fraction is the time of day.
#pragma once

// Days since 30 December 1899 for a calendar date, plus the time of day as a
// fraction of 24 hours.
double EncodeDayCount(int Year, int Month, int Day, int Hour, int Minute, int Second);

// The build's fixed date and time, encoded on every call.
double GreltDate();
