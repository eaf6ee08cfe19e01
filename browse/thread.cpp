/*
 * Runs a subclass's job on a detached standard thread and brings its results back to the owner.
 * start() gets the job from make_job(), the worker runs it and marks the shared state finished,
 * and collect() then passes the job to take_results() once. The object, its detach() copies and
 * the worker hold the state together, so a running job survives its owner.
 */
#include "browse/thread.h"

#include <mutex>
#include <thread>

namespace quovex {

namespace {
std::atomic<int64_t> next_handle{1};
// Guards the hand-over of results between a worker and its owner.
std::mutex& global_lock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

struct C_Thread::Shared {
    std::unique_ptr<Thread_job> job;
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> stop_requested{false};
    bool collected = false;  // main thread only
};

void C_Thread::start() {
    if (handle != 0 || is_none()) return;
    handle = next_handle++;
    shared_ = std::make_shared<Shared>();
    shared_->job = make_job();
    if (!shared_->job) {
        shared_->finished = true;
        return;
    }
    shared_->running = true;
    std::thread([state = shared_] {
        state->job->run(state->stop_requested);
        std::this_thread::yield();
        std::lock_guard<std::mutex> hold(global_lock());
        state->running = false;
        state->finished = true;
    }).detach();  // the shared state keeps what the worker needs alive
}

void C_Thread::stop() {
    if (shared_) shared_->stop_requested = true;
}

bool C_Thread::is_running() const {
    return shared_ && shared_->running;
}

bool C_Thread::is_finished() const {
    return shared_ && shared_->finished;
}

bool C_Thread::collect() const {
    // A thread without a job counts as finished too, but has no results to take.
    if (!shared_ || !shared_->finished || !shared_->job) return false;
    // take_results() runs with this non-recursive lock held, so an override must not call
    // collect().
    std::lock_guard<std::mutex> hold(global_lock());
    if (!shared_->collected) {
        shared_->collected = true;
        const_cast<C_Thread*>(this)->take_results(*shared_->job);
    }
    return true;
}

Ref<C_Thread> C_Thread::detach() const {
    auto copy = C_Thread::create();
    copy->handle = handle;
    copy->detached = true;
    copy->shared_ = shared_;
    return copy;
}

}  // namespace quovex
