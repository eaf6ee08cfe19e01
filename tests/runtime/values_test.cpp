// Arrays, safe numbers, exceptions and enumeration names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/exceptions.h"
#include "runtime/numbers.h"

namespace quovex {

// Pins down the edges of the runtime's value helpers: indexes outside an array, zero divisors,
// reals with no integer equivalent, text that is only partly a number. Fixed inputs are compared
// with expected results, partly in tables. The guard depth and the exception log outlive a single
// call, so one test checks that the depth returns to zero and another clears the log first. The
// enumeration declared here serves the last test.
QUOVEX_ENUM(view_mode, COLLAGE, THUMB, CAPTIONS)

namespace {

TEST(DynArray, OutOfRangeReadsDefaultAndWritesNothing) {
    DynAInt a{1, 2, 3};
    EXPECT_EQ(a.get(-1), 0);
    EXPECT_EQ(a.get(3), 0);
    a.set(-1, 9);
    a.set(3, 9);
    EXPECT_EQ(a.items(), (std::vector<int64_t>{1, 2, 3}));
    a.swap(0, 3);
    EXPECT_EQ(a.get(0), 1);
    a.swap(0, 2);
    EXPECT_EQ(a.items(), (std::vector<int64_t>{3, 2, 1}));
    DynAStr s;
    EXPECT_EQ(s.get(0), "");
    DynA<int64_t> with_default({}, -5);
    EXPECT_EQ(with_default.get(0), -5);
}

TEST(DynArray, InsertClampsAndDeleteClamps) {
    DynAInt a{0, 1, 2, 3, 4, 5, 6};
    a.remove(5, 10);  // removes 5 and 6 only
    EXPECT_EQ(a.items(), (std::vector<int64_t>{0, 1, 2, 3, 4}));
    a.remove(7, 1);
    a.remove(-1, 1);
    EXPECT_EQ(a.count(), 5);
    a.insert(DynAInt::kAppend, 9);
    // A negative position clamps to the front: 8 lands before 0 and shifts the rest, so position 2
    // then falls between 0 and 1.
    a.insert(-3, 8);
    a.insert(2, 7);
    EXPECT_EQ(a.items(), (std::vector<int64_t>{8, 0, 7, 1, 2, 3, 4, 9}));
    EXPECT_EQ(a.index_of(7), 2);
    EXPECT_EQ(a.index_of(42), -1);
}

TEST(SafeNumbers, DivisionNeverTraps) {
    constexpr auto inf = std::numeric_limits<double>::infinity();
    // A zero divisor gives the int64_t maximum for a positive dividend and -1 for a negative or
    // zero one; the remainder is the dividend itself.
    EXPECT_EQ(div(7, 0), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(div(-7, 0), -1);
    EXPECT_EQ(div(0, 0), -1);
    EXPECT_EQ(mod(7, 0), 7);
    EXPECT_EQ(div(-7, 2), -3);
    // The true quotient, 2^63, does not fit in int64_t and plain C++ division would be undefined,
    // so the minimum comes back unchanged.
    EXPECT_EQ(div(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(mod(std::numeric_limits<int64_t>::min(), -1), 0);
    EXPECT_EQ(real_div(1.0, 0.0), inf);
    EXPECT_EQ(real_div(-1.0, 0.0), -inf);
    EXPECT_EQ(real_div(0.0, 0.0), -inf);
    EXPECT_TRUE(std::isnan(real_div(std::nan(""), 0.0)));
    EXPECT_DOUBLE_EQ(real_div(1.0, 4.0), 0.25);
}

TEST(SafeNumbers, ConversionsAndRounding) {
    // Reals truncate toward zero. Infinities become the 32-bit limits, while a finite value too
    // large for int64_t, such as 1e300, becomes the 64-bit maximum.
    struct Case {
        double x;
        int64_t want;
    } cases[] = {{2.7, 2},
                 {-2.7, -2},
                 {std::nan(""), 0},
                 {INFINITY, 2147483647},
                 {-INFINITY, -2147483648LL},
                 {1e12, 1000000000000},
                 {1e300, std::numeric_limits<int64_t>::max()}};
    for (auto& c : cases) EXPECT_EQ(to_int(c.x), c.want) << c.x;
    EXPECT_EQ(quovex::rint(2.5), 2.0);
    EXPECT_EQ(quovex::rint(3.5), 4.0);
    EXPECT_EQ(quovex::rint(-2.5), -2.0);
    EXPECT_EQ(quovex::rint(2.4999), 2.0);
}

TEST(SafeNumbers, RealEqualUsesARelativeTolerance) {
    EXPECT_TRUE(real_equal(1.0, 1.0000000005));
    EXPECT_FALSE(real_equal(1.0, 1.000001));
    // Measured relative to the larger value, the difference here would be 1, so near zero a small
    // absolute tolerance decides: 1e-12 passes, 1e-10 does not.
    EXPECT_TRUE(real_equal(0.0, 1e-12));
    EXPECT_FALSE(real_equal(0.0, 1e-10));
    EXPECT_TRUE(real_equal(1e20, 1e20 + 1e10));
    EXPECT_FALSE(real_equal(std::nan(""), std::nan("")));
}

TEST(SafeNumbers, ParsingStopsAtTheFirstForeignCharacter) {
    // Underscores between digits are skipped. The integer parser stops at a point or exponent, so
    // 2.5e3 reads as 2 there and as 2500 for reals; an exponent without digits is ignored, so 1e
    // is 1.
    struct Case {
        const char* text;
        int64_t as_int;
        double as_real;
    } cases[] = {{"", 0, 0},
                 {"42", 42, 42},
                 {"-1_000", -1000, -1000},
                 {"+7", 7, 7},
                 {"12ab", 12, 12},
                 {"1_000.5", 1000, 1000.5},
                 {"2.5e3", 2, 2500},
                 {"-.5", 0, -0.5},
                 {"1e", 1, 1},
                 {"3.25E-2x", 3, 0.0325},
                 {"x1", 0, 0},
                 {"1e999", 1, INFINITY}};
    for (auto& c : cases) {
        EXPECT_EQ(parse_int(c.text), c.as_int) << c.text;
        EXPECT_DOUBLE_EQ(parse_real(c.text), c.as_real) << c.text;
    }
}

TEST(SafeNumbers, FormatRealUsesFifteenDigitsAndAPoint) {
    struct Case {
        double x;
        const char* want;
    } cases[] = {{0.5, "0.5"},
                 {1000.5, "1000.5"},
                 {0, "0"},
                 {-3, "-3"},
                 {1.0 / 3, "0.333333333333333"},
                 {1e20, "1E20"},
                 {0.00001, "0.00001"},
                 {1.5e-7, "1.5E-7"},
                 {123456789012345.0, "123456789012345"}};
    for (auto& c : cases) {
        EXPECT_EQ(format_real(c.x), c.want);
        // Fifteen digits do not restore every double exactly (1.0 / 3 loses its tail), so the
        // round trip is compared with a tolerance.
        EXPECT_TRUE(real_equal(parse_real(format_real(c.x).view()), c.x)) << c.want;
    }
}

TEST(Exceptions, StopRaisesStopException) {
    try {
        stop("Long operation is cancelled");
        FAIL();
    } catch (const Zant_Exception& e) {
        EXPECT_NE(dynamic_cast<const Stop_exception*>(&e), nullptr);
        EXPECT_EQ(e.message(), "Long operation is cancelled");
    }
}

TEST(Exceptions, TheHundredThirtiethGuardedCallRaises) {
    int deepest = 0;
    std::function<void(int)> dive = [&](int level) {
        // The guard must come before the assignment: the 130th constructor throws, so level 130 is
        // not recorded, and unwinding destroys the 129 live guards, which brings the depth back to
        // 0.
        Recursion_guard guard;
        deepest = level;
        dive(level + 1);
    };
    EXPECT_THROW(dive(1), TooDeepRecursionException);
    EXPECT_EQ(deepest, 129);
    EXPECT_EQ(Recursion_guard::depth(), 0);
}

TEST(Exceptions, LogKeepsTheLastTenWithClassNames) {
    clear_exception_log();
    // Twelve entries plus the Stop_exception make 13; the oldest three, limits 0 to 2, drop out,
    // which leaves limit 3 in front.
    for (int i = 0; i < 12; ++i) log_exception(E_Limit_exceeded("limit " + std::to_string(i), i));
    log_exception(Stop_exception("halt"));
    const auto& log = recent_exceptions();
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log.front(), "E_Limit_exceeded: limit 3");
    EXPECT_EQ(log.back(), "Stop_exception: halt");
}

TEST(EnumNames, ValueNamesAreReadableAtRunTime) {
    EXPECT_EQ(enum_name(view_mode::THUMB), "THUMB");
    EXPECT_EQ(enum_count<view_mode>(), 3);
    EXPECT_EQ(enum_from_name<view_mode>("CAPTIONS"), view_mode::CAPTIONS);
    EXPECT_FALSE(enum_from_name<view_mode>("NONE").has_value());
    EXPECT_EQ(enum_name(static_cast<view_mode>(7)), "");
    EXPECT_EQ(enum_names<view_mode>().type_name, "view_mode");
}

}  // namespace
}  // namespace quovex
