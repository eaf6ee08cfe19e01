#pragma once
// Background work. A thread never shares live objects with the main thread: a subclass hands
// the worker a plain job (no counted references inside), the worker runs it on its own, and
// the owner takes the result back on the main thread once the job has ended. A thread object
// with no work finishes at once, without an operating-system thread, so that thousands of
// image entries can be "started" for nothing.

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/enum_names.h"
#include "runtime/object.h"

namespace quovex {

QUOVEX_ENUM(priority, BACKGROUND, LOW, NORMAL, HIGH, HIGHEST)

// The part of a thread's work that runs off the main thread.
class Thread_job {
public:
    virtual ~Thread_job() = default;
    // Runs on the worker; should look at `stop_requested` now and then.
    virtual void run(const std::atomic<bool>& stop_requested) = 0;
};

class C_Thread : public Zant_class<C_Thread> {
public:
    int64_t handle = 0;  // 0 until started
    bool detached = false;

    // Starts the work once; later calls do nothing.
    virtual void start();
    // Asks the work to end early.
    virtual void stop();
    bool is_running() const;
    bool is_finished() const;
    // A second object for the same running work, so that the owner can keep asking about it.
    [[nodiscard]] Ref<C_Thread> detach() const;

protected:
    // The work to run, or nothing for a thread with nothing to do off the main thread.
    virtual std::unique_ptr<Thread_job> make_job() { return nullptr; }
    // Called on the main thread, once, when the finished job's results are taken back.
    virtual void take_results(Thread_job&) {}
    // Takes the results of a finished job (once); true when they are now in this object.
    bool collect() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace quovex
