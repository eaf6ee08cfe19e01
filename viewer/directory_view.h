#pragma once
// The directory views' own state: the layout (the entries' places and how far it has got), how
// far the view is scrolled and which way it last moved, the scroll buttons and the glide they
// start, the scrolls queued for the next timer event, where the mouse last selected by resting,
// and whether the visible tiles have their pixels. The window draws and decides; this keeps the
// numbers consistent (a scroll stays within the content, a glide moves by whole pixels).

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "browse/collage_layout.h"
#include "browse/entry_list.h"
#include "browse/sorting.h"
#include "framework/geometry.h"
#include "runtime/date_time.h"

namespace quovex {

// One scroll button of the directory views, in points; positive speeds scroll down.
struct scroll_button {
    double x = 0, y = 0;
    int64_t speed = 0;
};

class Directory_view {
public:
    // --- the layout
    // ------------------------------------------------------------------------------- What a layout
    // reads from the window: the view (points), the screen's density and the order.
    struct Layout_inputs {
        double area_w = 0, area_h = 0;
        St_pixel_density density;
        bool by_dim = true;
        Ref<C_Sorting> sorter;
        // A listing is still handing over files: the collage waits for sizes not known yet.
        bool listing = false;
    };
    const Collage_layout& layout() const { return layout_; }
    double content_height() const { return layout_.content_height; }
    // Every place forgotten: the next layout starts from the first entry.
    void reset_layout() {
        keep_earlier_places();
        layout_.reset();
    }
    // The layout goes on from entry `index`, its row after `row_before`.
    void layout_from(int64_t index, const rect& row_before) {
        keep_earlier_places();
        layout_.built = index;
        layout_.cur_rect = row_before;
    }
    // The layout goes back to entry `index` (one that lost its place, or a fresh start).
    void layout_back_to(int64_t index) {
        keep_earlier_places();
        layout_.built = index;
    }
    // A single image opened alone: nothing is laid out below it yet.
    void forget_content_height() { layout_.content_height = 0; }
    // Entries placed elsewhere: the first `built` are laid out, down to `content_height`.
    void adopt_layout(int64_t built, double content_height) {
        keep_earlier_places();
        layout_.built = built;
        layout_.content_height = content_height;
    }
    // The entries from layout().built up to here may still hold their places from an earlier
    // layout, shown until the layout reaches them; the ones after have none (new entries), so
    // paint need not look at them however long the list.
    int64_t placed_end() const { return std::max(placed_end_, layout_.built); }
    void set_collage_scale(double scale) { layout_.collage_scale = scale; }
    // One slice of the collage, at most `budget_ms`; true when rows were added.
    bool collage_step(Entry_list& entries, const Layout_inputs& in, int64_t budget_ms);
    // The thumbnail or caption list, laid out whole, or from entry `from` on when only entries
    // after it are new.
    void lay_out_list(Entry_list& entries, const Layout_inputs& in, bool captions, int64_t thumb_w,
                      int64_t thumb_h, int64_t from = 0);

    // --- the scroll offset (pixels from the top of the content) -------------------------------
    double scroll_y() const { return scroll_y_; }
    // -1 when the view last moved up, +1 down; the look-ahead goes that way.
    int64_t direction() const { return direction_; }
    // Puts the top of the view at `y`, kept within the content; a move sets the direction.
    // True when the view moved.
    bool scroll_to(double y, double view_height);
    // Puts the top of the view at `y` as it is (a tile brought into view).
    void show_at(double y) { scroll_y_ = y; }
    // Keeps the offset within the content (after a layout or a jump).
    void clamp(double view_height);
    // One glide step of `step` pixels, clamped and rounded so that the blit is exact; the
    // whole pixels moved (0 for none).
    int64_t glide_by(double step, double view_height);

    // --- the scroll buttons and their glide ------------------------------------------------------
    const std::vector<scroll_button>& buttons() const { return speed_table_; }
    void set_buttons(std::vector<scroll_button> table) { speed_table_ = std::move(table); }
    // The button within reach of `m` (points); -1 for none.
    int64_t button_at(const point& m) const;
    int64_t buttons_drawn() const { return buttons_drawn_; }
    void buttons_painted(int64_t drawn) { buttons_drawn_ = drawn; }
    bool gliding() const { return gliding_; }
    void set_gliding(bool on) { gliding_ = on; }
    // The time of the last glide step; the next step's length follows from the time since.
    void mark_glide(date_time now) { glide_mark_ = now; }
    // Milliseconds since the last step (never negative: a clock set back makes no backward
    // step), and marks `now`.
    double take_glide_time(date_time now);
    // While a glide's band is blitted, only the band is painted.
    bool blitting() const { return blitting_; }

    // --- scrolls queued by keys and the wheel, taken by the next timer event --------------------
    double pending() const { return pending_; }
    void add_pending(double pixels) { pending_ += pixels; }
    double take_pending();
    void drop_pending() { pending_ = 0; }

    // --- hover selection
    // ----------------------------------------------------------------------------
    date_time last_hover() const { return last_hover_; }
    void set_last_hover(date_time t) { last_hover_ = t; }
    // A mouse resting where it last selected selects nothing again: the keys' choice stands.
    bool moved_since_hover(const point& m) const { return distance(m, hovered_at_) > 1; }
    void hovered(const point& m) { hovered_at_ = m; }
    // What the views draw differently for the mouse (sides, top, bottom, button); true when it
    // changed since the last call.
    bool zone_changed(int64_t zone);

    // --- pixels of the visible tiles
    // --------------------------------------------------------------- False while a visible tile
    // waits for its pixels: a fast glide waits for them.
    bool loading_allowed() const { return loading_allowed_; }
    void set_loading_allowed(bool allowed) { loading_allowed_ = allowed; }

    // Blits a glide's band for the duration of a scope.
    class Blit {
    public:
        explicit Blit(Directory_view& view) : view_(view) { view_.blitting_ = true; }
        ~Blit() { view_.blitting_ = false; }
        Blit(const Blit&) = delete;
        Blit& operator=(const Blit&) = delete;

    private:
        Directory_view& view_;
    };

private:
    void keep_earlier_places() { placed_end_ = std::max(placed_end_, layout_.built); }

    Collage_layout layout_;
    int64_t placed_end_ = 0;
    double scroll_y_ = 0;
    int64_t direction_ = 1;
    std::vector<scroll_button> speed_table_;
    int64_t buttons_drawn_ = 0;
    bool gliding_ = false;
    date_time glide_mark_ = 0;
    bool blitting_ = false;
    double pending_ = 0;  // positive: up
    date_time last_hover_ = 0;
    point hovered_at_{-1e9, -1e9};
    int64_t last_zone_ = -1;
    bool loading_allowed_ = false;
};

}  // namespace quovex
