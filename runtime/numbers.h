#pragma once
// Arithmetic that never traps: division by zero, NaN and overflow give defined values.

#include <cstdint>
#include <string_view>

#include "runtime/str.h"

namespace quovex {

// a / b; b = 0 gives +infinity for a > 0 and -infinity otherwise; NaN stays NaN.
double real_div(double a, double b);
// div(a, 0) is -1 for a <= 0 and the largest integer otherwise; mod(a, 0) is a.
int64_t div(int64_t a, int64_t b);
int64_t mod(int64_t a, int64_t b);
// The integer part (cut towards zero); NaN gives 0, the infinities the 32-bit limits.
int64_t to_int(double x);
// The nearest whole number, halves to even.
double rint(double x);
// Equality within a relative tolerance of 1e-9 (absolute 1e-11 near zero); NaN is never equal.
bool real_equal(double a, double b);
// Optional sign, then digits with "_" ignored; stops at the first other character.
int64_t parse_int(std::string_view text);
// As parse_int, plus an optional fraction and exponent; never depends on the locale.
double parse_real(std::string_view text);
// General format with 15 significant digits and "." as the decimal point.
Str format_real(double x);

}  // namespace quovex
