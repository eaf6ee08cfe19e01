#include "runtime/date_time.h"

#include <locale.h>
#include <time.h>
#include <cmath>

namespace quovex {

namespace {

int64_t floor_div(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}
int64_t floor_mod(int64_t a, int64_t b) {
    return a - floor_div(a, b) * b;
}

// Days between 1 January 1970 and the proleptic Gregorian date y-m-d (m in 1…12), by counting
// whole 400-year eras, which works for any year without tables.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = floor_div(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year, month, day;
};

Civil civil_from_days(int64_t z) {
    z += 719468;
    const int64_t era = floor_div(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (month <= 2), month, day};
}

// The user's locale, read once: it does not change while the program runs, and looking it up
// for every listed file would be slow. The process's global locale is never consulted.
locale_t user_locale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_ALL_MASK, "", nullptr);
        return l ? l : newlocale(LC_ALL_MASK, "C", nullptr);
    }();
    return loc;
}

}  // namespace

date_time now_date_time() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return date_time_from_unix(ts.tv_sec, ts.tv_nsec);
}

date_time date_time_from_unix(int64_t seconds, int64_t nanoseconds) {
    int64_t whole = 0;
    if (__builtin_add_overflow(seconds, floor_div(nanoseconds, 1000000000), &whole)) return 0;
    time_t t = static_cast<time_t>(whole);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return date_time_from_tm(local, floor_mod(nanoseconds, 1000000000) / 1000000);
}

date_time date_time_from_tm(const std::tm& t, int64_t milliseconds) {
    int64_t year = int64_t{t.tm_year} + 1900 + floor_div(t.tm_mon, 12);
    int64_t month = floor_mod(t.tm_mon, 12) + 1;
    int64_t days = days_from_civil(year, month, 1) + t.tm_mday - 1 + kUnixEpochDay;
    int64_t ms_of_day =
        ((int64_t{t.tm_hour} * 60 + t.tm_min) * 60 + t.tm_sec) * 1000 + milliseconds;
    // In reals: far-off fields would overflow a 64-bit millisecond count.
    return static_cast<double>(days) * kMsPerDay + static_cast<double>(ms_of_day);
}

std::tm tm_from_date_time(date_time d) {
    constexpr double limit = 1e17;  // about 3 million years: the year still fits in an int
    if (!std::isfinite(d)) d = 0;
    d = std::fmax(-limit, std::fmin(limit, d));
    auto ms = static_cast<int64_t>(std::floor(d));
    int64_t days = floor_div(ms, kMsPerDay) - kUnixEpochDay;
    int64_t seconds_of_day = floor_mod(ms, kMsPerDay) / 1000;
    Civil c = civil_from_days(days);

    std::tm t{};
    t.tm_year = static_cast<int>(c.year - 1900);
    t.tm_mon = static_cast<int>(c.month - 1);
    t.tm_mday = static_cast<int>(c.day);
    t.tm_hour = static_cast<int>(seconds_of_day / 3600);
    t.tm_min = static_cast<int>(seconds_of_day / 60 % 60);
    t.tm_sec = static_cast<int>(seconds_of_day % 60);
    t.tm_wday = static_cast<int>(floor_mod(days + 4, 7));  // 1 January 1970 was a Thursday
    t.tm_yday = static_cast<int>(days - days_from_civil(c.year, 1, 1));
    t.tm_isdst = -1;
    return t;
}

Str date_time_text(date_time d) {
    std::tm t = tm_from_date_time(d);
    char buffer[256];
    locale_t loc = user_locale();
    size_t n = loc ? strftime_l(buffer, sizeof buffer, "%x %X", &t, loc)
                   : strftime(buffer, sizeof buffer, "%x %X", &t);
    return Str(std::string(buffer, n));
}

}  // namespace quovex
