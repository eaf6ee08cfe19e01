#pragma once
// Waiting in tests for work done on another thread or by another process: one poll with one
// deadline, so that a test never hangs on work that does not come and never sleeps longer
// than it must.

#include <chrono>
#include <functional>
#include <thread>

namespace quovex::test_support {

// Polls `condition` every `step` until it holds or `timeout` passes; true when it held.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
                       std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(step);
    }
}

}  // namespace quovex::test_support
