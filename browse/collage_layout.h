#pragma once
// Where the views put the entries: the justified collage, built row by row in time slices so a
// large folder shows its first rows at once, and the thumbnail and caption lists, laid out
// whole. All lengths are device pixels.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browse/entry_list.h"
#include "browse/image.h"
#include "browse/sorting.h"
#include "framework/geometry.h"
#include "runtime/object.h"
#include "runtime/pixel_density.h"

namespace quovex {

class Collage_layout {
public:
    // Layout state; the main window reads and writes it directly.
    int64_t built = 0;  // entries placed so far
    double content_height = 0;
    rect cur_rect;
    Ref<C_Image> row_first;
    double min_side = 0;  // set to 40 points the first time it is needed
    double collage_scale = 1.0;
    St_pixel_density density;  // of the screen the view is on

    // Inputs the caller sets before each call.
    bool by_dim = true;
    Ref<C_Sorting> sorter;
    double area_w = 0, area_h = 0;  // the view, in points
    // While a listing is still reading headers: an entry whose size is not known yet, or the
    // end of the list (`more_coming`), holds the row that would take it until it is known, so
    // the rows built are the ones a build over the whole list makes and no tile moves later.
    // Without it, a size not known is read here from the header.
    bool wait_for_headers = false;
    bool more_coming = false;

    // Points to whole device pixels as the density counts lengths
    // (St_pixel_density::whole_part).
    int64_t to_px(double points) const;

    // Builds collage rows from `built` on for at most `budget_ms`; true when a row was built.
    bool build_collage_step(Entry_list& entries, int64_t budget_ms = 500);
    // One collage row in `box` from entry `first`; the index of the first entry left out.
    int64_t build_row(Entry_list& entries, const rect& box, int64_t first);
    // The thumbnail list (tiles of thumb_w × thumb_h) or the caption list, all at once, or
    // from entry `from` on (the entries before it keep their places).
    void layout_list(Entry_list& entries, bool captions, int64_t thumb_w, int64_t thumb_h,
                     int64_t from = 0);
    void reset();
    // The last build stopped at a size the listing has not read yet.
    bool waiting() const { return waiting_; }
    // Whole blocks of entries a row can take nothing from are passed over unread (see
    // skip_block); tests turn it off to compare with the entry-by-entry scan.
    bool skip_blocks = true;

private:
    void ensure_min_side();
    double eff_w(const C_Image& e);
    double eff_h(const C_Image& e);
    // Makes the entry's size known before the row builder uses it; false when it is to be
    // waited for.
    bool prepare(C_Image& e);
    // Entry i is known (prepared), or the list's end is final; false: the row waits.
    bool ready(Entry_list& entries, int64_t i);
    bool should_restart(const Entry_list& entries) const;
    void sort_groups(Entry_list& entries);
    // The first entry of a row after a row of several; -1 when it must wait.
    int64_t choose_first(Entry_list& entries, int64_t s);

    int64_t probe_w_ = 1, probe_h_ = 1;  // the box sizes are probed into, set per row
    bool waiting_ = false;               // the last row waits for a size
    // How far the search for a row's first tile got before it waited: the row's first entry
    // then, and the index it stopped at.
    struct Search {
        const C_Image* first = nullptr;
        int64_t to = 0;
    } searched_;

    // What a block of kSkipBlock list positions held when last read: its entries (a weak
    // reference keeps each one's holder, so the same holder at a position is the same entry),
    // the directory they share, their heights ascending and their widest width, as prepared.
    struct Skip_block {
        std::vector<Weak<C_Image>> held;
        std::string directory;
        bool one_directory = false;
        std::vector<double> heights;
        double widest = 0;
        // Whether some height h has lo <= h / reference <= hi, as the row builder tests it.
        bool holds_height(double reference, double lo, double hi) const;
    };
    static constexpr int64_t kSkipBlock = 128;
    std::vector<Skip_block> skip_;
    int64_t skip_w_ = 0, skip_h_ = 0;  // the probe box the blocks were read in
    double skip_min_side_ = 0;
    // The block of positions from `first` (a multiple of kSkipBlock), all of whose entries are
    // in `directory` and sized without reading a file; read again when its entries moved.
    // nullptr otherwise: its entries are scanned one by one.
    const Skip_block* skip_block(Entry_list& entries, int64_t first, std::string_view directory);
};

}  // namespace quovex
