#include "browse/collage_layout.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "browse/image_loading.h"
#include "formats/format_names.h"

namespace quovex {

namespace {

// In points: the gap between directory groups, the smallest tile side (tinier images would be
// lost among the others), a caption line and the gap below it.
constexpr double kGroupGapPt = 30;
constexpr double kMinSidePt = 40;
constexpr double kCaptionPt = 10;
constexpr double kCaptionGapPt = 3;
// A row box is as tall as the row needs.
constexpr double kOpenRowHeight = 2147483647.0;
// A scan for a row's tiles that got this far without finding them is likely to go much
// further: from here on it passes over whole blocks that hold nothing for it. Nearer the row,
// the blocks change with every row built and would be read again each time.
constexpr int64_t kLongScan = 256;

bool same_directory(const Entry_list& entries, int64_t i, int64_t j) {
    return same_directory(*entries.get(i), *entries.get(j));
}

}  // namespace

int64_t Collage_layout::to_px(double points) const {
    return density.whole_part(points);
}

void Collage_layout::reset() {
    searched_ = {};
    skip_.clear();
    built = 0;
    content_height = 0;
    cur_rect = rect();
    row_first = Ref<C_Image>();
}

void Collage_layout::ensure_min_side() {
    if (min_side == 0) min_side = static_cast<double>(to_px(kMinSidePt));
}

double Collage_layout::eff_w(const C_Image& e) {
    ensure_min_side();
    auto w = static_cast<double>(e.shown_width);
    return w > 0 && w < min_side ? min_side : w;
}

double Collage_layout::eff_h(const C_Image& e) {
    ensure_min_side();
    auto h = static_cast<double>(e.shown_height);
    return h > 0 && h < min_side ? min_side : h;
}

bool Collage_layout::prepare(C_Image& e) {
    if (wait_for_headers && !e.header_read && e.width <= 0) return false;
    // Sizes from the header (every format's, WebP's too); a file that tells none still gets a
    // tile, as an unreadable header does: a side of 0 would otherwise stop the collage at this
    // entry or divide by zero.
    probe_image(e, probe_w_, probe_h_);
    if (e.shown_width <= 0 || e.shown_height <= 0) {
        e.shown_width = 100;
        e.shown_height = 100;
    }
    return true;
}

bool Collage_layout::ready(Entry_list& entries, int64_t i) {
    if (i >= entries.count()) return !(wait_for_headers && more_coming);
    return prepare(*entries.get(i));
}

bool Collage_layout::should_restart(const Entry_list& entries) const {
    // A first tile at the left edge that is not above a placed entry `built` means the rows
    // before `built` are not the ones this collage built (another view placed them), so
    // continuing from them would leave a broken collage. An entry `built` without a place is
    // simply where the last slice stopped: restarting then would rebuild the first slice for
    // ever on a folder that needs more than one.
    const rect& first = entries.get(0)->place;
    const rect& resume = entries.get(built)->place;
    if (resume.width <= 0 || resume.height <= 0) return false;
    return first.width > 0 && first.height > 0 && first.left() <= 0 && first.top() >= resume.top();
}

void Collage_layout::sort_groups(Entry_list& entries) {
    if (sorter.is_none()) return;
    const int64_t n = entries.count();
    for (int64_t start = 0; start < n;) {
        sorter->sort_from(start, n);
        int64_t end = start + 1;
        while (end < n && same_directory(entries, start, end)) ++end;
        start = end;
    }
}

bool Collage_layout::build_collage_step(Entry_list& entries, int64_t budget_ms) {
    const int64_t n = entries.count();
    if (n == 0 || built >= n) return false;
    if (built <= 0) row_first = Ref<C_Image>();
    bool from_top = built <= 0;
    if (!from_top && should_restart(entries)) {
        built = 0;
        content_height = 0;
        cur_rect = rect();
        from_top = true;
    }
    built = std::max<int64_t>(built, 0);
    // Only a build from the top sorts: later slices continue a list already in order. By
    // dimensions too, so that the row builder always regroups the same starting order and a
    // re-layout at the same width gives the same collage.
    if (from_top) {
        searched_ = {};
        skip_.clear();
        sort_groups(entries);
    }

    const auto start = std::chrono::steady_clock::now();
    const double view_w = static_cast<double>(to_px(area_w));
    const double group_gap = static_cast<double>(to_px(kGroupGapPt));
    const int64_t remaining = n - built;
    bool any_row = false;
    for (int64_t round = 0; built < n && round < remaining; ++round) {
        // The row starts below the lowest tile of the row before it.
        double y = 0;
        if (built > 0) {
            y = entries.get(built - 1)->place.bottom();
            for (int64_t i = built - 1; i >= 0; --i) {
                const rect& p = entries.get(i)->place;
                y = std::max(y, p.bottom());
                if (p.left() < 0.1) break;
            }
        }
        rect box{0, y, view_w, kOpenRowHeight};
        if (built > 0 && !same_directory(entries, built, built - 1)) {
            content_height += group_gap;
            box.y += group_gap;
        }
        const int64_t row_start = built;  // build_row moves `built` on
        const int64_t next = build_row(entries, box, row_start);
        if (waiting_) {
            // The group gap goes again with the row when it is built.
            if (box.y > y) content_height -= group_gap;
            break;
        }
        for (int64_t i = row_start; i < next; ++i) {
            content_height = std::max(content_height, entries.get(i)->place.bottom());
        }
        if (!row_first.is_none()) {
            cur_rect = row_first->place;
            cur_rect.height = std::max(cur_rect.bottom(), content_height) - cur_rect.top();
        }
        any_row = any_row || next > row_start;
        built = next;
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed > std::chrono::milliseconds(budget_ms)) break;
    }
    if (built > 0) cur_rect = entries.get(built - 1)->place;
    return any_row;
}

int64_t Collage_layout::choose_first(Entry_list& entries, int64_t s) {
    // After a row of several tiles, the next row starts with a tile of about the same height,
    // so that neighbouring rows look alike; failing that, with the last of the directory.
    const int64_t n = entries.count();
    const double prev_h = eff_h(*entries.get(s - 1));
    int64_t chosen = -1;
    int64_t last = s;
    int64_t i = s;
    // A search that waited for the listing goes on where it stopped: the entries it passed
    // did not match and are still where they were.
    if (searched_.first == &*entries.get(s) && searched_.to > s && searched_.to <= n) {
        i = searched_.to;
        last = i - 1;
    }
    const std::string_view directory = directory_view(entries.get(s)->file_name);
    for (; i < n && same_directory(entries, i, s); ++i) {
        if (i % kSkipBlock == 0 && i - s >= kLongScan) {
            const Skip_block* block = skip_block(entries, i, directory);
            if (block && !block->holds_height(prev_h, 0.75, 1.25)) {
                last = i = i + kSkipBlock - 1;
                continue;
            }
        }
        if (!prepare(*entries.get(i))) {
            searched_ = {&*entries.get(s), i};
            return -1;
        }
        last = i;
        double r = prev_h > 0 ? eff_h(*entries.get(i)) / prev_h : 0;
        if (r >= 0.75 && r <= 1.25) {
            chosen = i;
            break;
        }
    }
    // The last of the directory is known only once the listing has ended.
    if (chosen < 0 && i >= n && !ready(entries, n)) {
        searched_ = {&*entries.get(s), i};
        return -1;
    }
    searched_ = {};
    if (chosen < 0) chosen = last;
    entries.swap(chosen, s);
    return chosen;
}

int64_t Collage_layout::build_row(Entry_list& entries, const rect& box, int64_t first) {
    const int64_t n = entries.count();
    const int64_t s = first;
    waiting_ = false;
    if (s < 0 || s >= n || box.height < 0) return s;
    built = s + 1;
    auto wait = [&] {
        waiting_ = true;
        built = s;
        entries.get(s)->place = rect();  // not laid out: drawn once its row is built
        return s;
    };
    const double view_w = static_cast<double>(to_px(area_w));
    // Probed sizes are fitted into the view, but never into more than 512 pixels a side.
    probe_w_ = std::clamp<int64_t>(to_px(area_w), 1, 512);
    probe_h_ = std::clamp<int64_t>(to_px(area_h), 1, 512);
    const double scale = collage_scale;

    if (by_dim && s > 0 && entries.get(s - 1)->place.left() > 0.1) {
        if (choose_first(entries, s) < 0) return wait();
    } else if (!prepare(*entries.get(s))) {
        return wait();
    }

    // The first tile at its natural size: final when it stays alone in its row.
    Ref<C_Image> head = entries.get(s);
    row_first = head;
    const double head_w = eff_w(*head) * scale;
    const double head_h = eff_h(*head) * scale;
    head->set_place({box.x, box.y, head_w, head_h});
    if (head->place.empty() && s > 0) return s;
    // A huge single image keeps room beside it instead of filling the row alone.
    if (head_w >= 0.65 * view_w * scale && head_w > 0) {
        double w = 0.65 * view_w;
        head->set_place({box.x, box.y, w, head_h * w / head_w});
    }
    const int64_t j = s + 1;
    if (!ready(entries, j)) return wait();
    if (j >= n || !same_directory(entries, j, s)) return j;

    // Gathers the row's tiles into positions s, s + 1, … With BY_DIM only tiles of about the
    // first tile's height join (others wait for a later row), and a few too wide ones are passed
    // over in the hope of a narrower one; without it the list order stays.
    const double h0 = std::max(eff_h(*head), 2 * min_side);
    double sum_h = h0;
    double sum_w = head_w;
    int64_t next = j;
    int64_t overflow = 0;
    int64_t k = j;
    const std::string_view directory = directory_view(head->file_name);
    for (; k < n; ++k) {
        // A block none of whose entries this row takes, nor overflows on, changes nothing.
        if (by_dim && k % kSkipBlock == 0 && k - j >= kLongScan) {
            const Skip_block* block = skip_block(entries, k, directory);
            if (block && sum_w + block->widest * scale <= box.right() &&
                !block->holds_height(h0, 0.75, 1.33)) {
                k += kSkipBlock - 1;
                continue;
            }
        }
        C_Image& candidate = *entries.get(k);
        if (!same_directory(candidate, *head)) break;
        if (!prepare(candidate)) return wait();
        const double w = eff_w(candidate) * scale;
        const double h = eff_h(candidate);
        if (sum_w + w > box.right()) {
            ++overflow;
            if (!(by_dim && overflow <= 10)) break;
        }
        const double r = h0 > 0 ? h / h0 : 0;
        if (!(r >= 0.75 && r <= 1.33) && by_dim) continue;
        entries.swap(k, next);
        ++next;
        sum_h += h;
        sum_w += w;
        if (sum_w >= 1.2 * box.right()) break;
    }
    // A row that ran out of entries waits for the rest of the listing.
    if (k >= n && !ready(entries, n)) return wait();
    // A first image that found no partner still forms a row: it is scaled like any other.

    // One height for the row, from the mean height scaled to fill the width, within limits so
    // a short row is not blown up nor a long one squeezed to slivers.
    const double lo = 0.65 * scale, hi = 1.5 * scale;
    double f = sum_w > 0 ? box.width / sum_w : hi;
    f = std::max(lo, std::min(f, hi));
    const double row_h = sum_h / static_cast<double>(next - s) * f;
    auto tile_w = [&](const C_Image& e) {
        const double h = eff_h(e);
        return h > 0 ? eff_w(e) * row_h / h : 0;
    };
    double x = box.x;
    double natural = 0;
    for (int64_t i = s; i < next; ++i) {
        C_Image& e = *entries.get(i);
        const double w = tile_w(e);
        natural += w;
        e.set_place({x, box.y, w, row_h});
        x += e.place.width;
    }
    // A short row keeps its gap at the right; a long one is shrunk to end at the right edge.
    if (x < box.right() || natural <= 0) return next;
    const double f2 = box.width / natural;
    x = box.x;
    for (int64_t i = s; i < next; ++i) {
        C_Image& e = *entries.get(i);
        e.set_place({x, box.y, tile_w(e) * f2, row_h * f2});
        x += e.place.width;
    }
    return next;
}

// A row of BY_DIM photos passes over every entry whose height does not match its own; in a
// folder sorted by dimensions that can be thousands of entries, passed over again for each of
// the rows that follow until the matching ones run out. So the list is read in blocks of
// positions: a block that holds no height the row looks for and nothing too wide to fit is
// passed over whole, and a block whose entries moved (a row took one) is read again.
const Collage_layout::Skip_block* Collage_layout::skip_block(Entry_list& entries, int64_t first,
                                                             std::string_view directory) {
    if (!skip_blocks || first % kSkipBlock != 0 || first + kSkipBlock > entries.count())
        return nullptr;
    if (skip_w_ != probe_w_ || skip_h_ != probe_h_ || skip_min_side_ != min_side) {
        skip_.clear();
        skip_w_ = probe_w_;
        skip_h_ = probe_h_;
        skip_min_side_ = min_side;
    }
    const auto at = static_cast<size_t>(first / kSkipBlock);
    if (skip_.size() <= at) skip_.resize(at + 1);
    Skip_block& block = skip_[at];
    const auto& items = entries.items();
    bool same = block.held.size() == static_cast<size_t>(kSkipBlock);
    for (int64_t i = 0; same && i < kSkipBlock; ++i)
        same = items[static_cast<size_t>(first + i)].holder() == block.held[i].holder();
    if (!same) {
        block = {};
        // Only entries whose size is known are read: preparing them touches no file.
        for (int64_t i = 0; i < kSkipBlock; ++i) {
            const C_Image& e = *items[static_cast<size_t>(first + i)].get();
            if (e.is_none() || !e.details_read || e.width <= 0 || e.height <= 0 ||
                e.needs_full_load)
                return nullptr;
        }
        block.directory = directory_view(items[static_cast<size_t>(first)]->file_name);
        block.one_directory = true;
        for (int64_t i = 0; i < kSkipBlock; ++i) {
            const Ref<C_Image>& e = items[static_cast<size_t>(first + i)];
            prepare(*e);
            block.held.emplace_back(e);
            block.heights.push_back(eff_h(*e));
            block.widest = std::max(block.widest, eff_w(*e));
            block.one_directory =
                block.one_directory && directory_view(e->file_name) == block.directory;
        }
        std::sort(block.heights.begin(), block.heights.end());
    }
    if (!block.one_directory || block.directory != directory) return nullptr;
    return &block;
}

bool Collage_layout::Skip_block::holds_height(double reference, double lo, double hi) const {
    if (!(reference > 0)) return false;
    // h / reference grows with h, so the first height at or above lo decides.
    auto first = std::partition_point(heights.begin(), heights.end(),
                                      [&](double h) { return h / reference < lo; });
    return first != heights.end() && *first / reference <= hi;
}

void Collage_layout::layout_list(Entry_list& entries, bool captions, int64_t thumb_w,
                                 int64_t thumb_h, int64_t from) {
    const int64_t n = entries.count();
    const double group_gap = static_cast<double>(to_px(kGroupGapPt));
    const double line_h = static_cast<double>(to_px(kCaptionPt));
    const double line_gap = static_cast<double>(to_px(kCaptionGapPt));
    from = std::clamp<int64_t>(from, 0, std::min(built, n));
    double y = 0;
    double bottom = 0;
    if (from > 0) {
        bottom = entries.get(from - 1)->place.bottom();
        y = bottom + (captions ? line_gap : 0);
    }
    for (int64_t i = from; i < n; ++i) {
        const bool new_group = i >= 1 && !same_directory(entries, i, i - 1);
        if ((i == 0 || new_group) && !sorter.is_none()) sorter->sort_from(i, n);
        if (new_group) y += group_gap;
        C_Image& e = *entries.get(i);
        if (captions) {
            e.set_place({0, y, 0, line_h});
        } else {
            e.set_place({0, y, static_cast<double>(thumb_w), static_cast<double>(thumb_h)});
        }
        bottom = e.place.bottom();
        y = bottom + (captions ? line_gap : 0);
    }
    content_height = bottom;
    built = n;
}

}  // namespace quovex
