#pragma once
// Worker threads that decode images off the main thread. Work comes in as plain jobs (a path,
// a box, what to make of it) and leaves as plain results (pixel buffers): no counted reference
// ever crosses into a worker, and nothing a worker touches is shared with the main thread.
//
// The queue is ordered by what the user sees: the lane first (the image shown, then the
// preliminary pictures of the visible tiles, the visible tiles, the look-ahead, the
// neighbours of the shown image), then the order given within the lane (top to bottom). Each
// paint is a round: what it asks for stays queued, and when the round ends, queued work that
// it did not ask for again is dropped before it starts, and running work it did not ask for is
// told to stop.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/gif.h"
#include "formats/unreadable.h"
#include "framework/bitmap.h"

namespace quovex {

enum class Decode_lane : uint8_t { SHOWN, QUICK, VISIBLE, LOOKAHEAD, NEIGHBOUR };

enum class Decode_kind : uint8_t {
    QUICK,  // the cache's thumbnail, else the embedded EXIF thumbnail: whatever shows at once
    TILE,   // a tile's decode: reduced by the largest of 1/8, 1/4, 1/2 that fills the box
    VIEW,   // the fitted view: scaled in the DCT to the size it is shown at
    FULL,   // the whole image (a GIF's file, which the main thread parses)
    PROBE,  // the header only: the size a caption or a place needs before any decode
};

struct Decode_job {
    std::string path;
    Decode_kind kind = Decode_kind::TILE;
    Decode_lane lane = Decode_lane::VISIBLE;
    int64_t order = 0;                        // within the lane, lower first
    int64_t box_width = 0, box_height = 0;    // the tile or the view, pixels
    int64_t draw_width = 0, draw_height = 0;  // the tile as drawn (rounded), 0 when not known
    int64_t width = 0, height = 0;            // the native size when known (0 when not)
    std::string cache_root;                   // the thumbnail cache, "" for none
    bool check_cache = false;                 // TILE: look in the cache before decoding

    // Two jobs for the same path and kind are the same work.
    std::string key() const;
};

struct Decode_result {
    std::string path;
    Decode_kind kind = Decode_kind::TILE;
    Pixel_buffer pixels;
    // The pixels resampled to the tile's drawn size, so that the main thread only copies them.
    Pixel_buffer drawn;
    int64_t width = 0, height = 0;  // the native size, when the decode learnt it
    bool size_told = false;         // PROBE: the header is taken for the size (0 × 0: it lies)
    bool reduced = false;           // the pixels are smaller than the image
    bool preliminary = false;       // an embedded thumbnail: shown until the real decode
    bool from_cache = false;
    bool failed = false;  // the file does not decode (also: a failure entry said so)
    unreadable why_failed = unreadable::NOT_KNOWN;  // when failed: what the file shows of why
    bool cancelled = false;                         // stopped on request; nothing to install
    // The pixels and frames are in the monitor's colours (a display profile is set), no
    // longer sRGB.
    bool display_colours = false;
    int64_t orientation = 0;
    // A GIF: the file parsed here (its frames' data, no pixels), where the main thread makes
    // the animation of it; or the file's bytes, when the program reads GIFs with the
    // platform's reader, which the main thread runs.
    std::unique_ptr<Gif_stream> gif;
    std::vector<uint8_t> file_bytes;
    // VIEW or FULL of an animated WebP, JPEG XL or AVIF: its frames, each the whole picture,
    // their delays and how often it plays (0 for ever).
    std::vector<Pixel_buffer> frames;
    std::vector<int64_t> frame_delays_ms;
    int64_t loop_count = 0;
};

class Decode_pool {
public:
    // Runs on a worker; looks at `cancel` now and then during long work.
    using Work = std::function<Decode_result(const Decode_job&, const std::atomic<bool>& cancel)>;
    // Called on a worker when results have become ready while none were waiting; must be safe
    // on any thread (the viewer posts an event to the main thread).
    using Wake = std::function<void()>;

    // One worker per core, at least two.
    static int default_threads();

    Decode_pool(int threads, Work work, Wake wake);
    ~Decode_pool();  // stops the running work and waits for the workers
    Decode_pool(const Decode_pool&) = delete;
    Decode_pool& operator=(const Decode_pool&) = delete;

    // Queues the job, or moves the same queued job to this lane and order; work that is
    // running or done but not yet taken is only marked as still wanted.
    void request(const Decode_job& job);
    // A round of requests (one paint).
    void begin_round();
    void end_round();
    // Drops the queued job with this key, stops it if it runs, and drops its result if it is
    // finished but not taken.
    void cancel(const std::string& key);
    // Drops everything queued and stops what runs (the list was replaced).
    void cancel_all();

    // Finished results, in the order they finished. Main thread.
    std::vector<Decode_result> take_results();
    // Whether finished results wait to be taken.
    bool pending_results() const;
    // Whether the work is queued, running or done but not taken.
    bool pending(const std::string& key) const;
    // Nothing queued and nothing running (results may wait to be taken).
    bool idle() const;
    // Waits until idle, at most `ms` milliseconds; true when idle.
    bool wait_idle(int64_t ms) const;
    // Jobs queued, not yet started (for tests and benchmarks).
    std::vector<Decode_job> queued() const;

    // Holds the workers back: queued work stays queued until resume (tests use this to look
    // at the queue's order).
    void pause();
    void resume();

private:
    struct Queued {
        Decode_job job;
        uint64_t sequence;
        uint64_t round;
    };
    struct Running {
        std::string key;
        std::shared_ptr<std::atomic<bool>> cancel;
        uint64_t round;
    };

    void worker();
    // Index of the queued job to run next; lock held.
    size_t next_index() const;

    Work work_;
    Wake wake_;
    mutable std::mutex mutex_;
    std::condition_variable work_ready_;
    mutable std::condition_variable idle_;
    std::vector<Queued> queue_;
    std::vector<Running> running_;
    std::deque<Decode_result> results_;
    std::vector<std::string> result_keys_;  // keys of the results not yet taken
    uint64_t sequence_ = 0;
    uint64_t round_ = 0;
    bool in_round_ = false;
    bool stopping_ = false;
    bool paused_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace quovex
