/*
 * Keeps the guard depth and the exception log in thread-local storage, so threads share neither
 * and need no lock.
 */
#include "runtime/exceptions.h"

#include <typeinfo>

#include "runtime/type_names.h"

namespace quovex {

namespace {
thread_local int guard_depth = 0;
thread_local std::deque<Str> exception_log;
constexpr size_t kLogKept = 10;
}  // namespace

void stop(const Str& message) {
    throw Stop_exception(message);
}

Recursion_guard::Recursion_guard() {
    // Depths 0 to 128 pass. The check precedes the increment because a throwing constructor gets
    // no destructor call to undo it.
    if (guard_depth > kMaxGuardDepth) throw TooDeepRecursionException("Too deep recursion");
    ++guard_depth;
}

Recursion_guard::~Recursion_guard() {
    --guard_depth;
}

int Recursion_guard::depth() {
    return guard_depth;
}

void log_exception(const std::exception& e) {
    while (exception_log.size() >= kLogKept) exception_log.pop_front();
    exception_log.push_back(Str(type_name(typeid(e)) + ": " + e.what()));
}

const std::deque<Str>& recent_exceptions() {
    return exception_log;
}

void clear_exception_log() {
    exception_log.clear();
}

}  // namespace quovex
