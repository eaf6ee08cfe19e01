#pragma once
// The one place where views ask for the pixels of image entries (the folder views, the single
// image, and any other window that shows entries): it turns what a view needs into jobs for
// the decoding workers and installs the finished pixels into the entries, on the main thread.
//
// A view asks in rounds (one per paint): begin_round, a want_… call for everything it shows
// or will show soon, end_round. What it no longer asks for is dropped from the queue. When
// results are ready, the owner is woken on the main thread and calls deliver, which installs
// them into the entries the lookup finds and says which entries changed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/decode_pool.h"
#include "browse/image.h"

namespace quovex {

class Entry_decoder {
public:
    // `wake` runs on the main thread whenever results wait for deliver. `cache_root` is the
    // thumbnail cache ("" for none); `threads` the number of workers.
    Entry_decoder(std::function<void()> wake, std::string cache_root,
                  int threads = Decode_pool::default_threads());
    ~Entry_decoder();
    Entry_decoder(const Entry_decoder&) = delete;
    Entry_decoder& operator=(const Entry_decoder&) = delete;

    void begin_round() { pool_.begin_round(); }
    void end_round() { pool_.end_round(); }

    // A tile of box_width × box_height pixels: first the quick picture (cache, embedded
    // thumbnail), then the tile's own decode, whole or reduced as the box asks; in its lane,
    // tiles without any picture go before those that show a stand-in. True when the entry
    // already has what the tile needs (or cannot be decoded) and nothing was asked.
    // `draw_width` × `draw_height` is the tile as drawn, in whole pixels (0: not known): the
    // workers then also resample the picture to it.
    bool want_tile(C_Image& entry, int64_t box_width, int64_t box_height, Decode_lane lane,
                   int64_t order, int64_t draw_width = 0, int64_t draw_height = 0);
    // The image shown fitted at fit_width × fit_height: its quick picture and the decode for
    // that size (a JPEG scaled in the DCT; other formats whole). True when nothing was asked.
    bool want_view(C_Image& entry, int64_t fit_width, int64_t fit_height, Decode_lane lane);
    // The size from the file's header, for a view that places or captions the entry before
    // any decode. True when nothing was asked (the size is known, or the header was read).
    bool want_size(C_Image& entry, Decode_lane lane, int64_t order);
    // The whole image (1:1 and zoom).
    bool want_full(C_Image& entry);
    // Whether the entry has a picture good enough for a tile of that box.
    static bool tile_is_ready(const C_Image& entry, int64_t box_width, int64_t box_height);

    // Installs the waiting results into the entries `lookup` finds by file name (NONE: the
    // entry is gone and the result is dropped); the entries that changed, in order.
    std::vector<Ref<C_Image>> deliver(
        const std::function<Ref<C_Image>(const std::string&)>& lookup);

    // Runs `paint` (which asks for pictures) and `deliver_results` (which installs them) until
    // the workers are idle with nothing left to install, or `ms` pass; false on the timeout.
    // For tests and benchmarks, which look at a window once its pictures are in.
    bool settle(const std::function<void()>& paint, const std::function<void()>& deliver_results,
                int64_t ms);

    // Forgets all queued and running work (a new list).
    void cancel_all() { pool_.cancel_all(); }
    // Forgets the queued and running work for one file (it is moved away): what it would bring
    // belongs to a file that is no longer there, and must not reach a later entry of the name.
    void forget(const std::string& path);
    bool idle() const { return pool_.idle(); }
    bool wait_idle(int64_t ms) const { return pool_.wait_idle(ms); }
    Decode_pool& pool() { return pool_; }
    const std::string& cache_root() const { return cache_root_; }

private:
    Decode_job job_for(const C_Image& entry, Decode_kind kind, Decode_lane lane, int64_t order,
                       int64_t box_width, int64_t box_height) const;
    // Whether a quick look could find anything for this file.
    bool quick_can_help(const C_Image& entry) const;

    // What the posted wake-up reaches on the main thread; workers only hold a weak pointer.
    struct Waker {
        std::function<void()> wake;
    };
    std::shared_ptr<Waker> waker_;
    std::string cache_root_;
    Decode_pool pool_;
};

// Puts a finished result into its entry: the thumb or the bitmap (or the GIF), the native size,
// the quick look's marks. False when the entry had something as good already (a quick look
// always changes the entry: its real decode may be asked for now).
bool install_result(C_Image& entry, Decode_result& result);

}  // namespace quovex
