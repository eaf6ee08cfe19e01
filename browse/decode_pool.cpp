/*
 * Runs decode jobs on a fixed set of threads and keeps each job in one of three places: queued,
 * running, or finished and waiting to be taken. A request adds a job only if its key is in none of
 * them; a worker moves it on to the next, and taking the results empties the last. One mutex
 * guards all of this state, while decoding and the wake callback run without it. Running work is
 * stopped through a flag of its own, which the work function has to look at.
 */
#include "browse/decode_pool.h"

#include <algorithm>
#include <chrono>
#include <tuple>

#include "runtime/object.h"

namespace quovex {

// The kind's number comes first, so a TILE of a.jpg is "1:a.jpg" and its QUICK is "0:a.jpg": both
// can be pending at once.
std::string Decode_job::key() const {
    return std::to_string(static_cast<int>(kind)) + ":" + path;
}

int Decode_pool::default_threads() {
    // hardware_concurrency may return 0 when the count is not known; the floor of two covers that
    // too.
    return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
}

Decode_pool::Decode_pool(int threads, Work work, Wake wake)
    : work_(std::move(work)), wake_(std::move(wake)) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { worker(); });
}

Decode_pool::~Decode_pool() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
        queue_.clear();
        // The flags make long decodes return early; join below still waits for each work call to
        // end.
        for (auto& r : running_) r.cancel->store(true);
    }
    work_ready_.notify_all();
    for (auto& t : threads_) t.join();
}

void Decode_pool::request(const Decode_job& job) {
    std::string key = job.key();
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto& q : queue_) {
            if (q.job.key() != key) continue;
            // The sequence number stays, so a repeated request keeps its place among jobs of equal
            // lane and order.
            q.job.lane = job.lane;
            q.job.order = job.order;
            q.job.box_width = job.box_width;
            q.job.box_height = job.box_height;
            q.job.draw_width = job.draw_width;
            q.job.draw_height = job.draw_height;
            q.round = round_;
            return;
        }
        for (auto& r : running_) {
            if (r.key != key) continue;
            r.round = round_;
            return;
        }
        if (std::find(result_keys_.begin(), result_keys_.end(), key) != result_keys_.end()) return;
        queue_.push_back({job, sequence_++, round_});
    }
    work_ready_.notify_one();
}

void Decode_pool::begin_round() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Jobs keep the number they were last requested under. If the round goes from 4 to 5, a job
    // still marked 4 when it ends was not asked for again.
    ++round_;
    in_round_ = true;
}

void Decode_pool::end_round() {
    std::lock_guard<std::mutex> hold(mutex_);
    // An end without a matching begin drops nothing.
    if (!in_round_) return;
    in_round_ = false;
    std::erase_if(queue_, [&](const Queued& q) { return q.round != round_; });
    for (auto& r : running_)
        if (r.round != round_) r.cancel->store(true);
    if (queue_.empty() && running_.empty()) idle_.notify_all();
}

void Decode_pool::cancel(const std::string& key) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::erase_if(queue_, [&](const Queued& q) { return q.job.key() == key; });
    for (auto& r : running_)
        if (r.key == key) r.cancel->store(true);
    // A result finished but not taken yet goes too: it was wanted by what is now cancelled.
    std::erase_if(results_, [&](const Decode_result& r) {
        // The key depends on path and kind alone, so a job with just these two set rebuilds it.
        Decode_job of;
        of.path = r.path;
        of.kind = r.kind;
        return of.key() == key;
    });
    // The key must go with its result; left behind, it would make request() take the job for
    // finished and not queue it.
    std::erase(result_keys_, key);
    if (queue_.empty() && running_.empty()) idle_.notify_all();
}

void Decode_pool::cancel_all() {
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.clear();
    for (auto& r : running_) r.cancel->store(true);
    if (running_.empty()) idle_.notify_all();
}

std::vector<Decode_result> Decode_pool::take_results() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<Decode_result> out;
    out.reserve(results_.size());
    for (auto& r : results_) out.push_back(std::move(r));
    results_.clear();
    // From here on the same jobs can be queued again.
    result_keys_.clear();
    return out;
}

bool Decode_pool::pending_results() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return !results_.empty();
}

bool Decode_pool::pending(const std::string& key) const {
    std::lock_guard<std::mutex> hold(mutex_);
    for (const auto& q : queue_)
        if (q.job.key() == key) return true;
    for (const auto& r : running_)
        if (r.key == key) return true;
    return std::find(result_keys_.begin(), result_keys_.end(), key) != result_keys_.end();
}

bool Decode_pool::idle() const {
    std::lock_guard<std::mutex> hold(mutex_);
    // While paused, queued jobs do not count, since no worker will start them.
    return (queue_.empty() || paused_) && running_.empty();
}

bool Decode_pool::wait_idle(int64_t ms) const {
    std::unique_lock<std::mutex> hold(mutex_);
    return idle_.wait_for(hold, std::chrono::milliseconds(ms),
                          [&] { return (queue_.empty() || paused_) && running_.empty(); });
}

std::vector<Decode_job> Decode_pool::queued() const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<const Queued*> order;
    for (const auto& q : queue_) order.push_back(&q);
    // This ranking must match next_index(). The lane outweighs the order: SHOWN with order 9 runs
    // before VISIBLE with order 0. The sequence settles ties, oldest first.
    auto rank = [](const Queued* q) {
        return std::make_tuple(static_cast<int>(q->job.lane), q->job.order, q->sequence);
    };
    std::sort(order.begin(), order.end(), [&](auto* a, auto* b) { return rank(a) < rank(b); });
    std::vector<Decode_job> out;
    for (const auto* q : order) out.push_back(q->job);
    return out;
}

void Decode_pool::pause() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Jobs already running carry on to their end.
    paused_ = true;
}

void Decode_pool::resume() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        paused_ = false;
    }
    work_ready_.notify_all();
}

// Needs a queue that is not empty; the worker's wait sees to that.
size_t Decode_pool::next_index() const {
    size_t best = 0;
    for (size_t i = 1; i < queue_.size(); ++i) {
        const Queued& a = queue_[i];
        const Queued& b = queue_[best];
        if (std::make_tuple(static_cast<int>(a.job.lane), a.job.order, a.sequence) <
            std::make_tuple(static_cast<int>(b.job.lane), b.job.order, b.sequence))
            best = i;
    }
    return best;
}

void Decode_pool::worker() {
    for (;;) {
        Decode_job job;
        std::shared_ptr<std::atomic<bool>> cancel;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            work_ready_.wait(hold, [&] { return stopping_ || (!paused_ && !queue_.empty()); });
            if (stopping_) return;
            size_t i = next_index();
            job = std::move(queue_[i].job);
            uint64_t round = queue_[i].round;
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
            cancel = std::make_shared<std::atomic<bool>>(false);
            // Joins the running list under the same lock that took it off the queue, so request()
            // and pending() never miss it in between.
            running_.push_back({job.key(), cancel, round});
        }
        Decode_result result;
        try {
            result = work_(job, *cancel);
        } catch (...) {
            // Decoders catch their own failures; whatever still escapes is a file that did
            // not decode, not the end of the worker.
            result = Decode_result{};
            result.failed = true;
        }
        // Objects a decoder made for itself on this thread (and accesses through NONE) end
        // with the job: nothing of them may outlive it.
        release_none_scratch();
        result.path = job.path;
        result.kind = job.kind;
        bool wake = false;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            std::string key = job.key();
            // The flag's pointer is unique to this run, so exactly its own entry is removed.
            std::erase_if(running_, [&](const Running& r) { return r.cancel == cancel; });
            if (!cancel->load() && !result.cancelled && !stopping_) {
                // Only the first result after an empty list wakes the receiver; later ones are
                // picked up by the same take_results(), which empties the list.
                wake = results_.empty();
                results_.push_back(std::move(result));
                result_keys_.push_back(key);
            }
            if ((queue_.empty() || paused_) && running_.empty()) idle_.notify_all();
        }
        // Called after the lock is released, so the callback may itself call into the pool.
        if (wake && wake_) wake_();
    }
}

}  // namespace quovex
