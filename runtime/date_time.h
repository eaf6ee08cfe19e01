#pragma once
// The framework's date-time: milliseconds since 30 December 1899 00:00 as a real, counted in
// local wall-clock time (day count × 86400000 + milliseconds of the day). Because the value is
// already local, turning it back into calendar fields needs no time zone.

#include <cstdint>
#include <ctime>

#include "runtime/str.h"

namespace quovex {

using date_time = double;

inline constexpr int64_t kMsPerDay = 86400000;
// Days from 30 December 1899 to 1 January 1970.
inline constexpr int64_t kUnixEpochDay = 25569;

date_time now_date_time();
// A moment counted from the Unix epoch (UTC), as local time; millisecond precision, the rest
// of the nanoseconds cut. 0 when the platform cannot place the moment in local time.
date_time date_time_from_unix(int64_t seconds, int64_t nanoseconds);
// Local calendar fields (year, month, day, hour, minute, second; a month or day outside its
// usual range carries over) plus milliseconds.
date_time date_time_from_tm(const std::tm& t, int64_t milliseconds = 0);
// The calendar fields of `d`, whole seconds cut towards the earlier time, weekday and day of
// the year filled, tm_isdst -1. NaN and infinities read as 0; values beyond about ±3 million
// years are clamped so the year fits in the field.
std::tm tm_from_date_time(date_time d);
// The user's locale's short date, a blank and its long time.
Str date_time_text(date_time d);

}  // namespace quovex
