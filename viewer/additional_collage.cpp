/*
 * Keeps the view settings, the caption and the order of the window's image list. load_settings
 * reads the members first and then hands them to the window as collage scale, layout and repaint.
 * For sorting, compare, swap and same_group turn plain indexes into entries of the window's list.
 * The weak window reference is locked without a test, so the window must exist when these methods
 * use it.
 */
#include "viewer/additional_collage.h"

#include <algorithm>

#include "native/system.h"
#include "runtime/config.h"
#include "viewer/captions.h"
#include "viewer/release_history.h"
#include "viewer/vistrel.h"

namespace quovex {

namespace {

Ref<C_Config> view_store(bool write) {
    return write ? C_Config::open_for_write("Vistrel", area::USER, "Main")
                 : C_Config::open_for_read("Vistrel", area::USER, "Main");
}

}  // namespace

void C_Additional_collage::init_history() {
    // The member version_label hides the free function of that name here, hence the qualified
    // call.
    version_label = quovex::version_label(release_history());
    window.lock()->base_caption = "Quovex v" + version_label;
}

void C_Additional_collage::set_caption(const Str& text) {
    caption = with_product_name(text, native::argument(0));
    if (!full_screen) window.lock()->set_caption(caption);
}

int64_t C_Additional_collage::compare(int64_t i, int64_t j) {
    const Entry_list& list = window.lock()->images;
    const Ref<C_Image>& x = list.get(i);
    const Ref<C_Image>& y = list.get(j);
    auto facts = [](const C_Image& e) {
        return File_facts{e.file_name.view(), e.file_size, e.created, e.modified};
    };
    return compare_in_order(order, descendant, facts(*x), facts(*y));
}

void C_Additional_collage::swap(int64_t i, int64_t j) {
    window.lock()->images.swap(i, j);
}

bool C_Additional_collage::same_group(int64_t i, int64_t j) {
    const Entry_list& list = window.lock()->images;
    return quovex::same_directory(*list.get(i), *list.get(j));
}

void C_Additional_collage::sort_entries() {
    Ref<C_Vistrel> w = window.lock();
    int64_t n = w->images.count();
    sort(n);
    for (int64_t start = 0; start < n;) {
        sort_from(start, n);
        // The run ends at the first entry from another directory, so the first sort must already
        // have brought each directory together. Paths a/1, a/2, b/1 give runs starting at 0 and 2.
        int64_t next = start + 1;
        while (next < n && same_group(start, next)) ++next;
        start = next;
    }
}

void C_Additional_collage::load_settings() {
    auto store = view_store(false);
    int64_t stored_mode = store->read_int("Mode");
    // A number without an enumerator leaves the mode as it was instead of being cast.
    if (stored_mode >= 0 && stored_mode <= 2) mode = static_cast<mode_view>(stored_mode);
    int64_t stored_order = store->read_int("Order");
    if (stored_order >= 0 && stored_order <= 4) order = static_cast<sort_by>(stored_order);
    descendant = store->read_bool("Descendant");
    full_screen = store->read_bool("Full_screen");
    single_always = store->read_bool("Single_always");
    thumb_w = store->read_int("Thumb_w");
    if (thumb_w < 8 || thumb_w > 2047) thumb_w = kThumbWidth;
    thumb_h = store->read_int("Thumb_h");
    if (thumb_h < 8 || thumb_h > 1599) thumb_h = kThumbHeight;

    Ref<C_Vistrel> w = window.lock();
    // The scale is the thumbnail height relative to 192, held between 0.2 and 2: 96 gives 0.5, 8
    // gives 0.2.
    w->dir_view.set_collage_scale(
        std::max(0.2, std::min(2.0, static_cast<double>(thumb_h) / 192.0)));
    // A listing that finished while the start was still opening its argument was ordered and
    // laid out before these settings were read: it takes them now.
    if (!w->images.empty()) w->restart_layout(C_Vistrel::kShortSlice);
    // Needed besides restart_layout, which is skipped for an empty list and in the collage
    // repaints only when rows were made.
    w->pb->invalidate();
    native::monitor_count();           // the monitor list is read afresh
    if (full_screen) w->tick_start();  // the tick applies it
}

void C_Additional_collage::save_settings() const {
    auto store = view_store(true);
    // Mode and order are stored as enumerator numbers, so reordering either enum changes what
    // stored settings mean.
    store->write_int("Mode", static_cast<int64_t>(mode));
    store->write_int("Order", static_cast<int64_t>(order));
    store->write_bool("Descendant", descendant);
    store->write_int("Thumb_w", thumb_w);
    store->write_int("Thumb_h", thumb_h);
    store->write_bool("Full_screen", full_screen);
    store->write_bool("Single_always", single_always);
}

}  // namespace quovex
