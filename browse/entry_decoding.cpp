/*
 * Turns what the views want to show into decoding jobs and installs the finished results into
 * image entries. Progress is remembered in the entry itself: a want_ call looks at the pictures,
 * sizes and marks there, requests what is lacking and returns false, so the same call repeated in
 * later rounds leads from a quick picture to the real decode. Workers announce results through a
 * wake-up posted to the main thread; deliver then passes them to install_result, which changes the
 * fields that the next want_ call reads.
 */
#include "browse/entry_decoding.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>

#include "browse/decode_work.h"
#include "browse/image_loading.h"
#include "formats/format_names.h"
#include "native/window.h"
#include "runtime/date_time.h"

namespace quovex {

namespace {

// Added to the order of tiles that already show a picture. 2^40 lies far above any realistic list
// position, so the two groups do not mix, and the sum still fits easily in an int64_t.
constexpr int64_t kAfterEmptyTiles = int64_t{1} << 40;

// Allows one missing pixel in each direction, so that rounding does not cause another decode: a
// bitmap 199 wide covers a box of 200, one 198 wide does not.
bool covers(const Ref<C_Bitmap>& b, int64_t box_width, int64_t box_height) {
    return !b.is_none() && box_width <= b->width() + 1 && box_height <= b->height() + 1;
}

// The marks tell what has been done to the pixels of the entry's bitmap. A freshly decoded bitmap
// has had nothing done to it, so old marks would describe the wrong pixels.
void forget_transforms_applied(C_Image& entry) {
    entry.applied_rotation = 0;
    entry.applied_flip_x = entry.applied_flip_y = entry.applied_inverted = false;
}

// The result's pixels as a bitmap, with its resampling for the tile kept beside it.
Ref<C_Bitmap> bitmap_of(Decode_result& result) {
    // Moves the pixels out of the result, so callers must test their size and emptiness before
    // calling.
    Ref<C_Bitmap> b = C_Bitmap::adopt(std::move(result.pixels));
    b->display_colours = result.display_colours;
    if (!result.drawn.empty()) {
        Ref<C_Bitmap> drawn = C_Bitmap::adopt(std::move(result.drawn));
        drawn->display_colours = result.display_colours;
        b->keep_scaled(drawn);
    }
    return b;
}

// The first known size stays, so a later result cannot change it, except for an entry marked
// needs_full_load, whose size is replaced. A size that is not positive is ignored.
void learn_size(C_Image& entry, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return;
    if (entry.width > 0 && entry.height > 0 && !entry.needs_full_load) return;
    entry.width = width;
    entry.height = height;
}

}  // namespace

// The posted function holds only a weak pointer: if the decoder is gone by the time the main
// thread runs it, lock gives null and nothing is called. waker_ must stay declared before pool_,
// because the pool's callback is built from it.
Entry_decoder::Entry_decoder(std::function<void()> wake, std::string cache_root, int threads)
    : waker_(std::make_shared<Waker>(Waker{std::move(wake)})),
      cache_root_(std::move(cache_root)),
      pool_(threads, run_decode_job, [weak = std::weak_ptr<Waker>(waker_)] {
          native::post_to_main([weak] {
              if (auto w = weak.lock()) w->wake();
          });
      }) {}

Entry_decoder::~Entry_decoder() = default;

Decode_job Entry_decoder::job_for(const C_Image& entry, Decode_kind kind, Decode_lane lane,
                                  int64_t order, int64_t box_width, int64_t box_height) const {
    Decode_job job;
    job.path = entry.file_name.text();
    job.kind = kind;
    job.lane = lane;
    job.order = order;
    job.box_width = box_width;
    job.box_height = box_height;
    // The size of an entry marked needs_full_load is not relied on, so the job keeps its default
    // width and height.
    if (!entry.needs_full_load) {
        job.width = entry.width;
        job.height = entry.height;
    }
    job.cache_root = cache_root_;
    return job;
}

// With a cache directory any file may have a stored picture; without one, only an embedded
// thumbnail can help, which the extension decides.
bool Entry_decoder::quick_can_help(const C_Image& entry) const {
    if (!cache_root_.empty()) return true;
    // The formats that embed a thumbnail.
    Str ext = format_extension(entry.file_name);
    return ext == ".jpg" || ext == ".heic" || ext == ".avif";
}

// True means there is nothing to ask for, which includes entries that failed to load and
// animations. A preliminary thumb does not count, however large it is.
bool Entry_decoder::tile_is_ready(const C_Image& entry, int64_t box_width, int64_t box_height) {
    if (entry.load_failed || !entry.gif.is_none()) return true;
    if (!entry.bitmap.is_none() && entry.thumb.is_none()) return true;
    if (entry.thumb.is_none() || entry.thumb_preliminary) return false;
    if (covers(entry.thumb, box_width, box_height)) return true;
    // What the reduced decode for this box would give is there already.
    if (entry.width <= 0 ||
        tile_takes_whole_image(entry.width, entry.height, box_width, box_height))
        return !entry.bitmap.is_none();
    int64_t d = reduce_divisor(tile_reduction(entry.width, entry.height, box_width, box_height));
    // The division rounds down: with d at 4, an image of 1001 × 750 needs a thumb of at least 250
    // × 187.
    return entry.thumb->width() >= entry.width / d && entry.thumb->height() >= entry.height / d;
}

// Requests at most one job per call. The first rounds ask for the quick look; once install_result
// has set quick_done, the next call goes on to the TILE job.
bool Entry_decoder::want_tile(C_Image& entry, int64_t box_width, int64_t box_height,
                              Decode_lane lane, int64_t order, int64_t draw_width,
                              int64_t draw_height) {
    if (entry.is_none() || box_width <= 0 || box_height <= 0) return true;
    if (tile_is_ready(entry, box_width, box_height)) return true;
    if (!entry.quick_done && !quick_can_help(entry)) entry.quick_done = true;
    // Look-ahead goes straight to the real decode, which looks in the cache itself.
    if (!entry.quick_done && lane != Decode_lane::LOOKAHEAD) {
        // Only the quick look of a visible tile changes to the QUICK lane; in other lanes it stays
        // with its own kind of work.
        Decode_lane quick_lane = lane == Decode_lane::VISIBLE ? Decode_lane::QUICK : lane;
        Decode_job job =
            job_for(entry, Decode_kind::QUICK, quick_lane, order, box_width, box_height);
        job.draw_width = draw_width;
        job.draw_height = draw_height;
        pool_.request(job);
        return false;
    }
    // Tiles that show nothing yet go before tiles that show a stand-in, each top to bottom:
    // every tile has a picture as soon as it can.
    if (!entry.thumb.is_none()) order += kAfterEmptyTiles;
    Decode_job job = job_for(entry, Decode_kind::TILE, lane, order, box_width, box_height);
    // A finished quick look has already covered the cache. A look-ahead tile that skipped it still
    // has to look there.
    job.check_cache = !entry.quick_done;
    job.draw_width = draw_width;
    job.draw_height = draw_height;
    pool_.request(job);
    return false;
}

// The pool cancels by key, and a job with just path and kind filled in is enough to make one here.
// A kind left out of this list would keep its work.
void Entry_decoder::forget(const std::string& path) {
    for (Decode_kind kind : {Decode_kind::QUICK, Decode_kind::TILE, Decode_kind::VIEW,
                             Decode_kind::FULL, Decode_kind::PROBE}) {
        Decode_job job;
        job.path = path;
        job.kind = kind;
        pool_.cancel(job.key());
    }
}

bool Entry_decoder::want_size(C_Image& entry, Decode_lane lane, int64_t order) {
    // header_read ends the asking even when the header gave no size; otherwise such a file would
    // be probed again in each round.
    if (entry.is_none() || entry.header_read || entry.load_failed || entry.needs_full_load ||
        (entry.width > 0 && entry.height > 0))
        return true;
    pool_.request(job_for(entry, Decode_kind::PROBE, lane, order, 0, 0));
    return false;
}

// Unlike want_tile, this requests the quick look and the real decode in the same call; orders 0
// and 1 put the quick one first within the lane.
bool Entry_decoder::want_view(C_Image& entry, int64_t fit_width, int64_t fit_height,
                              Decode_lane lane) {
    if (entry.is_none() || entry.load_failed) return true;
    if (!entry.gif.is_none() || !entry.bitmap.is_none()) return true;
    if (!entry.thumb_preliminary && !entry.thumb.is_none() && entry.thumb->width() >= fit_width &&
        entry.thumb->height() >= fit_height)
        return true;
    if (!entry.quick_done && quick_can_help(entry))
        pool_.request(job_for(entry, Decode_kind::QUICK, lane, 0, fit_width, fit_height));
    pool_.request(job_for(entry, Decode_kind::VIEW, lane, 1, fit_width, fit_height));
    return false;
}

// A thumb of any size is not enough here; only an animation or the whole bitmap ends the asking.
bool Entry_decoder::want_full(C_Image& entry) {
    if (entry.is_none() || entry.load_failed) return true;
    if (!entry.gif.is_none() || !entry.bitmap.is_none()) return true;
    pool_.request(job_for(entry, Decode_kind::FULL, Decode_lane::SHOWN, 2, 0, 0));
    return false;
}

// An entry appears twice in the returned list when two of its results, such as QUICK and VIEW,
// each changed it.
std::vector<Ref<C_Image>> Entry_decoder::deliver(
    const std::function<Ref<C_Image>(const std::string&)>& lookup) {
    std::vector<Ref<C_Image>> changed;
    for (Decode_result& result : pool_.take_results()) {
        Ref<C_Image> entry = lookup(result.path);
        if (entry.is_none()) continue;
        if (install_result(*entry, result)) changed.push_back(entry);
    }
    return changed;
}

bool Entry_decoder::settle(const std::function<void()>& paint,
                           const std::function<void()>& deliver_results, int64_t ms) {
    date_time until = now_date_time() + static_cast<double>(ms);
    for (;;) {
        // Painting comes first because it requests the work; even with ms at 0 there is one paint
        // and one delivery.
        paint();
        int64_t left = std::max<int64_t>(0, static_cast<int64_t>(until - now_date_time()));
        bool idle = pool_.wait_idle(left);
        // Has to be read before deliver_results takes the results. If there were some, the loop
        // paints again, since an installed quick look can lead to a request for the real decode.
        bool had_results = pool_.pending_results();
        deliver_results();
        if (idle && !had_results) return true;
        if (now_date_time() >= until) return false;
    }
}

// Results of one entry can arrive in any order, so each branch first checks what is there: an
// existing bitmap or GIF is not replaced, and a late, poorer result returns false.
bool install_result(C_Image& entry, Decode_result& result) {
    if (entry.is_none() || result.cancelled) return false;
    if (result.kind == Decode_kind::PROBE) {
        if (entry.header_read || (entry.width > 0 && entry.height > 0)) return false;
        std::optional<Image_size> size;
        if (result.size_told) size = Image_size{result.width, result.height};
        take_probed_size(entry, size, 1, 1);
        return true;
    }
    if (result.kind == Decode_kind::QUICK) {
        entry.quick_done = true;
        if (result.orientation > 0) entry.orientation = result.orientation;
        learn_size(entry, result.width, result.height);
        if (result.failed) {
            entry.load_failed = true;  // the cache's failure entry for this very version
            entry.why_unreadable = result.why_failed;
            return true;
        }
        // Changed even without pixels: the tile may now ask for its real decode.
        bool better = entry.thumb.is_none() ||
                      (entry.thumb_preliminary && result.pixels.width > entry.thumb->width());
        if (result.pixels.empty() || !entry.bitmap.is_none() || !better) return true;
        entry.thumb = bitmap_of(result);
        entry.thumb_preliminary = result.preliminary;
        return true;
    }
    if (result.failed) {
        // A file that does not decode is not read again for this entry.
        if (entry.bitmap.is_none() && entry.gif.is_none() &&
            (entry.thumb.is_none() || entry.thumb_preliminary)) {
            entry.load_failed = true;
            entry.why_unreadable = result.why_failed;
            entry.thumb = Ref<C_Bitmap>();
            entry.thumb_preliminary = false;
            return true;
        }
        return false;
    }
    if (result.gif || !result.file_bytes.empty()) {
        if (!entry.gif.is_none()) return false;
        try {
            entry.gif = result.gif ? C_Gif::from_stream(std::move(*result.gif))
                                   : C_Gif::load_bytes(std::span<const uint8_t>(result.file_bytes));
            entry.gif->convert_to_display();
        } catch (const std::bad_alloc&) {
            entry.gif = Ref<C_Gif>();
        }
        if (entry.gif.is_none()) {
            // The GIF is parsed here, so its bytes tell here why it gave nothing.
            entry.load_failed = true;
            entry.why_unreadable = unreadable_bytes(format_extension(entry.file_name),
                                                    std::span<const uint8_t>(result.file_bytes));
            return true;
        }
        entry.width = entry.gif->width();
        entry.height = entry.gif->height();
        return true;
    }
    if (!result.frames.empty()) {
        if (!entry.gif.is_none()) return false;
        entry.gif = C_Gif::from_frames(result.width, result.height, std::move(result.frames),
                                       result.frame_delays_ms);
        if (entry.gif.is_none()) {
            entry.load_failed = true;
            entry.why_unreadable = unreadable::DAMAGED;  // frames that make no animation
            return true;
        }
        entry.gif->loop_count = result.loop_count;
        entry.gif->display_colours = result.display_colours;
        entry.width = entry.gif->width();
        entry.height = entry.gif->height();
        return true;
    }
    if (result.pixels.empty()) return false;
    learn_size(entry, result.width, result.height);
    if (result.reduced) {
        if (!entry.bitmap.is_none()) return false;
        // A real decode replaces a preliminary thumb even when it is narrower; a real thumb gives
        // way only to a wider one.
        bool better = entry.thumb.is_none() || entry.thumb_preliminary ||
                      result.pixels.width > entry.thumb->width();
        if (!better) return false;
        entry.thumb = bitmap_of(result);
        entry.thumb_preliminary = result.preliminary;
        return true;
    }
    if (!entry.bitmap.is_none()) return false;
    entry.bitmap = bitmap_of(result);
    forget_transforms_applied(entry);
    // A stand-in is of no use beside the whole image.
    if (entry.thumb_preliminary) {
        entry.thumb = Ref<C_Bitmap>();
        entry.thumb_preliminary = false;
    }
    // learn_size may have had no size to take from the result; the bitmap's own size then fills
    // the gap, and it also has the last word for needs_full_load entries.
    if (entry.width <= 0 || entry.needs_full_load) {
        entry.width = entry.bitmap->width();
        entry.height = entry.bitmap->height();
    }
    return true;
}

}  // namespace quovex
