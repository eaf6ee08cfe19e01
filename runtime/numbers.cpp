/*
 * Gives fixed results where plain arithmetic would trap or be undefined, and converts numbers to
 * and from text. Both parsers read as long a prefix as they can and give 0 when it holds no
 * digits; parse_real first builds a cleaned copy for from_chars. Going the other way, format_real
 * takes rounded digits and an exponent from snprintf and lays them out itself. The functions share
 * no state.
 */
#include "runtime/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace quovex {

double real_div(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    // Catches -0.0 as well, so the sign of a zero divisor has no effect: 5 / -0.0 gives +infinity
    // here.
    if (b == 0)
        return a > 0 ? std::numeric_limits<double>::infinity()
                     : -std::numeric_limits<double>::infinity();
    return a / b;
}

int64_t div(int64_t a, int64_t b) {
    if (b == 0) return a <= 0 ? -1 : std::numeric_limits<int64_t>::max();
    if (b == -1) return static_cast<int64_t>(0 - static_cast<uint64_t>(a));  // MIN / -1 wraps
    return a / b;
}

int64_t mod(int64_t a, int64_t b) {
    if (b == 0) return a;
    // The remainder by -1 is 0 for every a, and the smallest integer % -1 would overflow like the
    // division.
    if (b == -1) return 0;
    return a % b;
}

int64_t to_int(double x) {
    if (std::isnan(x)) return 0;
    // Only true infinities get the 32-bit limits; a finite 1e300 gets the 64-bit maximum below.
    if (std::isinf(x)) return x > 0 ? 2147483647 : -2147483648LL;
    constexpr double limit = 9223372036854775807.0;  // rounds to 2^63
    if (x >= limit) return std::numeric_limits<int64_t>::max();
    if (x <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

double rint(double x) {
    // Halves go to even under the default rounding mode, which nearbyint follows: 2.5 gives 2, 3.5
    // gives 4.
    return std::nearbyint(x);
}

bool real_equal(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return false;
    if (a == b) return true;  // also equal infinities
    double tolerance = 1e-9 * std::min(std::fabs(a), std::fabs(b));
    // Reached once the smaller magnitude is about 1e-6 or less; without it nothing but 0 would
    // equal 0. So 0 and 5e-12 are equal, while at 1000 the tolerance is 1e-6.
    if (tolerance <= 1e-15) tolerance = 1e-11;
    return std::fabs(a - b) < tolerance;
}

namespace {

// Copies an optional sign and a run of digits (skipping "_") from `text` at `at` into `out`.
size_t take_digits(std::string_view text, size_t at, std::string& out, bool with_sign) {
    if (with_sign && at < text.size() && (text[at] == '+' || text[at] == '-')) out += text[at++];
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c >= '0' && c <= '9') {
            out += c;
        } else if (c != '_') {
            break;
        }
    }
    return at;
}

}  // namespace

int64_t parse_int(std::string_view text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    uint64_t value = 0;  // unsigned, so that overlong input wraps instead of trapping
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<uint64_t>(c - '0');
        } else if (c != '_') {
            break;
        }
    }
    // Negating while unsigned lets "-9223372036854775808" come out exactly, though its magnitude
    // does not fit int64_t.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

double parse_real(std::string_view text) {
    std::string clean;
    size_t at = take_digits(text, 0, clean, true);
    if (at < text.size() && text[at] == '.') {
        clean += '.';
        at = take_digits(text, at + 1, clean, false);
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::string exponent;
        take_digits(text, at + 1, exponent, true);
        // An exponent without digits is dropped, so "5e" and "5e+" both read as 5.
        if (!exponent.empty() && exponent.back() >= '0' && exponent.back() <= '9')
            clean += 'e' + exponent;
    }
    const char* first = clean.data();
    if (!clean.empty() && clean[0] == '+') ++first;  // from_chars takes no "+"
    double value = 0;
    auto result = std::from_chars(first, clean.data() + clean.size(), value);
    // On this error from_chars leaves value unset, so the exponent's sign picks the result:
    // "1e-400" gives 0 and "-1e400" gives -infinity.
    if (result.ec == std::errc::result_out_of_range) {
        bool negative = !clean.empty() && clean[0] == '-';
        auto e = clean.find('e');
        bool tiny = e != std::string::npos && clean[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative) value = -value;
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return value;
}

Str format_real(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    if (x == 0) return "0";
    // Digits and exponent first; then fixed notation from 1e-5 up to 15 integer digits,
    // scientific otherwise, as the general format does.
    char buf[40];
    // One digit before the point and 14 after make 15 significant digits. Rounding happens here,
    // so the exponent already counts a carry: 999999999999999.9 becomes 1 with exponent 15.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    std::string s = buf;
    auto e = s.find('e');
    int exponent = std::stoi(s.substr(e + 1));
    std::string mantissa = s.substr(0, e);
    bool negative = mantissa[0] == '-';
    // Collecting digits alone also skips the decimal separator, whichever one the locale made
    // snprintf write.
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // For 0.00012 the exponent is -4, giving three zeros before "12".
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // With exponent 3 whole is 4: "12" is padded to 1200, and "12345" is split into 1234.5.
        auto whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return Str(std::move(out));
}

}  // namespace quovex
