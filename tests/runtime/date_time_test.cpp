/*
 * Converts between Unix time, calendar fields and a date value: a double counting local
 * milliseconds from 1899-12-30 00:00. Expected values are built from the day number of 1970-01-01
 * and the milliseconds in a day. Where the result depends on the local zone, a test sets TZ first
 * through a guard object that restores it at the end of the scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "runtime/date_time.h"

namespace quovex {
namespace {

// The sums below are whole numbers far under 2^53, which a double holds exactly, so the tests can
// compare with EXPECT_EQ.
constexpr double kDay = kMsPerDay;
constexpr double kEpoch = kUnixEpochDay * kDay;  // 1970-01-01 00:00

// Sets TZ for one test and puts the old value back.
class Time_zone {
public:
    explicit Time_zone(const char* zone) {
        // The text is copied because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ; some of its conversions are not required to look
        // at the variable again by themselves.
        tzset();
    }
    ~Time_zone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            // A variable that was unset is removed again, since an empty TZ is not the same as
            // none.
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// In UTC, local time equals Unix time, so the epoch offset is all that is added. Times before 1970
// round down: one nanosecond before the epoch lies in the millisecond before it.
TEST(DateTime, FromUnixCountsLocalMillisecondsSince1899) {
    Time_zone utc("UTC");
    struct Case {
        int64_t seconds, nanoseconds;
        double expected;
    } cases[] = {
        {0, 0, kEpoch},
        {86400, 0, kEpoch + kDay},
        {1, 999999999, kEpoch + 1999},  // cut, not rounded, to milliseconds
        {-1, 0, kEpoch - 1000},
        {0, -1, kEpoch - 1},
        {5, 2500000000, kEpoch + 7500},  // nanoseconds beyond a second carry over
        {-2209161600, 0, 0},             // 1899-12-30 00:00 itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(date_time_from_unix(c.seconds, c.nanoseconds), c.expected)
            << c.seconds << " s " << c.nanoseconds << " ns";
}

TEST(DateTime, FromUnixFollowsTheLocalZone) {
    Time_zone new_york("EST5");  // five hours behind UTC, no daylight saving
    EXPECT_EQ(date_time_from_unix(0, 0), kEpoch - 5 * 3600000.0);
}

// Values below zero are dates before the start, and fields are found by rounding down: -1 is the
// last millisecond of 29 December 1899, not a moment on the 30th.
TEST(DateTime, CalendarFieldsRoundTrip) {
    struct Case {
        double d;
        int year, month, day, hour, minute, second, weekday, yearday;
    } cases[] = {
        {0, 1899, 12, 30, 0, 0, 0, 6, 363},
        {kEpoch + 3723000, 1970, 1, 1, 1, 2, 3, 4, 0},
        {-1, 1899, 12, 29, 23, 59, 59, 5, 362},
        {(kUnixEpochDay + 11016) * kDay + 86399999, 2000, 2, 29, 23, 59, 59, 2, 59},
        {(kUnixEpochDay - 719468) * kDay, 0, 3, 1, 0, 0, 0, 3, 60},  // year 0 is a leap year
    };
    for (const auto& c : cases) {
        std::tm t = tm_from_date_time(c.d);
        EXPECT_EQ(t.tm_year + 1900, c.year) << c.d;
        EXPECT_EQ(t.tm_mon + 1, c.month) << c.d;
        EXPECT_EQ(t.tm_mday, c.day) << c.d;
        EXPECT_EQ(t.tm_hour, c.hour) << c.d;
        EXPECT_EQ(t.tm_min, c.minute) << c.d;
        EXPECT_EQ(t.tm_sec, c.second) << c.d;
        EXPECT_EQ(t.tm_wday, c.weekday) << c.d;
        EXPECT_EQ(t.tm_yday, c.yearday) << c.d;
        // std::tm has no milliseconds, so they are passed separately. Subtracting the floor keeps
        // them within 0 to 999 for negative dates too: -1 gives 999, where a plain remainder would
        // give -1.
        double ms = c.d - std::floor(c.d / 1000) * 1000;
        EXPECT_EQ(date_time_from_tm(t, static_cast<int64_t>(ms)), c.d);
    }
}

TEST(DateTime, FieldsOutOfRangeCarryOver) {
    std::tm t{};
    t.tm_year = 70;
    t.tm_mon = 13;   // February of the next year
    t.tm_mday = 29;  // 1971 has no 29 February: 1 March
    // 1 March 1971 is 365 days of 1970 plus 31 and 28 days after the epoch, 424 in all.
    EXPECT_EQ(date_time_from_tm(t), (kUnixEpochDay + 424) * kDay);
}

TEST(DateTime, NowMatchesTheSystemClock) {
    double before = date_time_from_unix(std::time(nullptr), 0);
    double now = now_date_time();
    EXPECT_GE(now, before);
    // The first reading is cut to whole seconds and may lag by almost one; the limit leaves about
    // another second for a slow run.
    EXPECT_LT(now - before, 2000);
}

TEST(DateTime, TextShowsDateAndTime) {
    Str text = date_time_text(kEpoch + 3723000);
    EXPECT_NE(text.index_of("01:02:03"), -1) << text.text();
    // Two digits match whether the year is written with two or four.
    EXPECT_NE(text.index_of("70"), -1) << text.text();
    // Values no calendar can hold must still give some text.
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300})
        EXPECT_FALSE(date_time_text(odd).empty());
}

}  // namespace
}  // namespace quovex
