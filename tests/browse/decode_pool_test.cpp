#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browse/decode_pool.h"
#include "support/wait_until.h"

namespace quovex {
namespace {

// Work that records what ran, in order, and can be held until a test lets it go.
struct Recorder {
    std::mutex mutex;
    std::vector<std::string> started;
    std::atomic<bool> hold{false};
    std::atomic<int> saw_cancel{0};

    Decode_pool::Work work() {
        return [this](const Decode_job& job, const std::atomic<bool>& cancel) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                started.push_back(job.path);
            }
            // A long decode: it looks at the flag now and then, as the decoders do.
            test_support::wait_until([&] { return !hold || cancel; }, std::chrono::seconds(10));
            Decode_result result;
            if (cancel) {
                ++saw_cancel;
                result.cancelled = true;
            }
            result.pixels = Pixel_buffer::black(1, 1);
            return result;
        };
    }
    std::vector<std::string> order() {
        std::lock_guard<std::mutex> lock(mutex);
        return started;
    }
};

Decode_job job(const std::string& path, Decode_lane lane, int64_t order,
               Decode_kind kind = Decode_kind::TILE) {
    Decode_job j;
    j.path = path;
    j.lane = lane;
    j.order = order;
    j.kind = kind;
    return j;
}

std::vector<std::string> paths(const std::vector<Decode_job>& jobs) {
    std::vector<std::string> out;
    for (const auto& j : jobs) out.push_back(j.path);
    return out;
}

std::vector<std::string> result_paths(Decode_pool& pool) {
    std::vector<std::string> out;
    for (const auto& r : pool.take_results()) out.push_back(r.path);
    return out;
}

TEST(DecodePool, RunsTheShownImageFirstThenTilesTopToBottomThenLookAheadThenNeighbours) {
    Recorder rec;
    Decode_pool pool(1, rec.work(), {});
    pool.pause();
    // Asked in an order that is none of the right ones.
    const Decode_job asked[] = {
        job("neighbour-next", Decode_lane::NEIGHBOUR, 0),
        job("look-2", Decode_lane::LOOKAHEAD, 1),
        job("tile-row-3", Decode_lane::VISIBLE, 7),
        job("shown-view", Decode_lane::SHOWN, 1, Decode_kind::VIEW),
        job("tile-row-1", Decode_lane::VISIBLE, 2),
        job("quick-row-3", Decode_lane::QUICK, 7, Decode_kind::QUICK),
        job("look-1", Decode_lane::LOOKAHEAD, 0),
        job("shown-quick", Decode_lane::SHOWN, 0, Decode_kind::QUICK),
        job("quick-row-1", Decode_lane::QUICK, 2, Decode_kind::QUICK),
    };
    for (const auto& j : asked) pool.request(j);
    const std::vector<std::string> expected = {"shown-quick", "shown-view", "quick-row-1",
                                               "quick-row-3", "tile-row-1", "tile-row-3",
                                               "look-1",      "look-2",     "neighbour-next"};
    EXPECT_EQ(paths(pool.queued()), expected);
    pool.resume();
    ASSERT_TRUE(pool.wait_idle(5000));
    EXPECT_EQ(rec.order(), expected);
    EXPECT_EQ(result_paths(pool), expected);  // one worker: finished in the order started
}

TEST(DecodePool, WorkNotAskedForAgainInTheNextRoundIsDroppedBeforeItStarts) {
    Recorder rec;
    Decode_pool pool(2, rec.work(), {});
    pool.pause();
    pool.begin_round();
    for (const char* p : {"a", "b", "c", "d"}) pool.request(job(p, Decode_lane::VISIBLE, 0));
    pool.end_round();
    EXPECT_EQ(pool.queued().size(), 4u);
    // The view scrolled: only b and d are still in it, and e came in.
    pool.begin_round();
    pool.request(job("d", Decode_lane::VISIBLE, 0));
    pool.request(job("b", Decode_lane::VISIBLE, 1));
    pool.request(job("e", Decode_lane::LOOKAHEAD, 0));
    pool.end_round();
    EXPECT_EQ(paths(pool.queued()), (std::vector<std::string>{"d", "b", "e"}));
    pool.resume();
    ASSERT_TRUE(pool.wait_idle(5000));
    auto ran = rec.order();
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "d", "e"}));
}

TEST(DecodePool, AskingAgainMovesTheQueuedWorkInsteadOfQueueingItTwice) {
    Recorder rec;
    Decode_pool pool(1, rec.work(), {});
    pool.pause();
    pool.request(job("x", Decode_lane::LOOKAHEAD, 5));
    pool.request(job("y", Decode_lane::VISIBLE, 0));
    pool.request(job("x", Decode_lane::SHOWN, 0));  // scrolled into view and opened
    pool.request(job("x", Decode_lane::SHOWN, 0, Decode_kind::FULL));  // other work on x
    auto queued = pool.queued();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].path, "x");
    EXPECT_EQ(queued[0].kind, Decode_kind::TILE);
    EXPECT_EQ(queued[0].lane, Decode_lane::SHOWN);
    EXPECT_EQ(queued[1].kind, Decode_kind::FULL);
    EXPECT_EQ(queued[2].path, "y");
    pool.resume();
    ASSERT_TRUE(pool.wait_idle(5000));
    // Done but not taken yet: asking once more does not decode it again.
    pool.request(job("y", Decode_lane::VISIBLE, 0));
    EXPECT_TRUE(pool.pending(job("y", Decode_lane::VISIBLE, 0).key()));
    ASSERT_TRUE(pool.wait_idle(5000));
    EXPECT_EQ(rec.order().size(), 3u);
}

TEST(DecodePool, RunningWorkLeftOutOfARoundOrCancelledIsToldToStopAndDeliversNothing) {
    struct Case {
        const char* what;
        bool by_round;  // else by cancel(key)
    } cases[] = {{"left out of the next round", true}, {"cancelled by key", false}};
    for (const auto& c : cases) {
        Recorder rec;
        rec.hold = true;
        Decode_pool pool(1, rec.work(), {});
        Decode_job big = job("big.jpg", Decode_lane::SHOWN, 0, Decode_kind::FULL);
        pool.begin_round();
        pool.request(big);
        pool.end_round();
        ASSERT_TRUE(test_support::wait_until([&] { return !rec.order().empty(); })) << c.what;
        if (c.by_round) {
            pool.begin_round();  // the user stepped on: the next paint asks for another image
            pool.request(job("next.jpg", Decode_lane::SHOWN, 0, Decode_kind::VIEW));
            pool.end_round();
        } else {
            pool.cancel(big.key());
        }
        rec.hold = false;  // what comes next runs at once
        ASSERT_TRUE(pool.wait_idle(5000)) << c.what;
        EXPECT_EQ(rec.saw_cancel, 1) << c.what;
        std::vector<std::string> delivered = result_paths(pool);
        EXPECT_EQ(std::count(delivered.begin(), delivered.end(), "big.jpg"), 0) << c.what;
        EXPECT_FALSE(pool.pending(big.key())) << c.what;
    }
}

TEST(DecodePool, AStillWantedRunningDecodeIsLeftToFinish) {
    Recorder rec;
    rec.hold = true;
    Decode_pool pool(1, rec.work(), {});
    pool.begin_round();
    pool.request(job("tile", Decode_lane::VISIBLE, 0));
    pool.end_round();
    ASSERT_TRUE(test_support::wait_until([&] { return !rec.order().empty(); }));
    pool.begin_round();
    pool.request(job("tile", Decode_lane::VISIBLE, 0));  // still in view
    pool.end_round();
    rec.hold = false;
    ASSERT_TRUE(pool.wait_idle(5000));
    EXPECT_EQ(rec.saw_cancel, 0);
    EXPECT_EQ(result_paths(pool), std::vector<std::string>{"tile"});
}

TEST(DecodePool, ResultsWakeTheOwnerOnceUntilTaken) {
    Recorder rec;
    std::atomic<int> wakes{0};
    Decode_pool pool(2, rec.work(), [&] { ++wakes; });
    pool.pause();
    for (const char* p : {"a", "b", "c"}) pool.request(job(p, Decode_lane::VISIBLE, 0));
    // The worker wakes the owner after it has let go of the queue, so a wake may come just
    // after the pool went idle.
    auto wait_for_wakes = [&](int n) { test_support::wait_until([&] { return wakes >= n; }); };
    pool.resume();
    ASSERT_TRUE(pool.wait_idle(5000));
    wait_for_wakes(1);
    EXPECT_EQ(wakes, 1);  // the first result woke it; the others joined the waiting batch
    EXPECT_EQ(pool.take_results().size(), 3u);
    pool.request(job("d", Decode_lane::VISIBLE, 0));
    ASSERT_TRUE(pool.wait_idle(5000));
    wait_for_wakes(2);
    EXPECT_EQ(wakes, 2);
}

TEST(DecodePool, ClosingStopsALongDecodeInsteadOfWaitingForIt) {
    Recorder rec;
    rec.hold = true;  // would run for ten seconds and end without seeing the flag
    {
        Decode_pool pool(2, rec.work(), {});
        pool.request(job("huge.jpg", Decode_lane::SHOWN, 0, Decode_kind::FULL));
        ASSERT_TRUE(test_support::wait_until([&] { return !rec.order().empty(); }));
    }
    EXPECT_EQ(rec.saw_cancel, 1);
}

TEST(DecodePool, HasAtLeastTwoWorkers) {
    EXPECT_GE(Decode_pool::default_threads(), 2);
}

}  // namespace
}  // namespace quovex
