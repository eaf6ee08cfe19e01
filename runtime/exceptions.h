#pragma once
// The runtime's own failures, the recursion guard and the per-thread log of exceptions that
// were caught at an event boundary.

#include <cstdint>
#include <deque>
#include <exception>

#include "runtime/str.h"

namespace quovex {

class Zant_Exception : public std::exception {
public:
    explicit Zant_Exception(Str message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const Str& message() const { return message_; }

private:
    Str message_;
};

// Raised by stop(); also ends a long operation the user cancelled.
class Stop_exception : public Zant_Exception {
    using Zant_Exception::Zant_Exception;
};

class TooDeepRecursionException : public Zant_Exception {
    using Zant_Exception::Zant_Exception;
};

class OutOfMemoryException : public Zant_Exception {
    using Zant_Exception::Zant_Exception;
};

class E_Limit_exceeded : public Zant_Exception {
public:
    E_Limit_exceeded(Str message, int64_t value)
        : Zant_Exception(std::move(message)), value_(value) {}
    int64_t value() const { return value_; }

private:
    int64_t value_;
};

[[noreturn]] void stop(const Str& message);

// Guarded calls nest at most kMaxGuardDepth + 1 deep per thread; the next one raises
// TooDeepRecursionException instead of overflowing the stack.
class Recursion_guard {
public:
    static constexpr int kMaxGuardDepth = 128;
    Recursion_guard();
    ~Recursion_guard();
    Recursion_guard(const Recursion_guard&) = delete;
    Recursion_guard& operator=(const Recursion_guard&) = delete;

    static int depth();
};

// Records "Class_name: message" in this thread's list of recent exception texts, which keeps
// the last ten.
void log_exception(const std::exception& e);
const std::deque<Str>& recent_exceptions();
void clear_exception_log();

}  // namespace quovex
