/*
 * Edits the collage page as plain data: the functions change a page or a card in place, or return
 * a computed place or size, and draw nothing. The order of the cards is their stacking order and
 * the selection holds indexes into it, so a function that reorders or removes cards also rebuilds
 * or clears the selection. No undo step is recorded here; that is left to the caller.
 */
#include "editor/card.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quovex {

bool St_page::is_selected(int64_t index) const {
    return std::find(selection.begin(), selection.end(), index) != selection.end();
}

point place_new_card(const std::vector<St_card>& cards, double width, double height,
                     double view_width, double scale) {
    // Started from the first card and not from 0, so that cards lying wholly at negative
    // coordinates give their true edges. With no cards both stay 0 and the new card lands at the
    // origin.
    double max_right = cards.empty() ? 0 : cards.front().bounds.right();
    double max_bottom = cards.empty() ? 0 : cards.front().bounds.bottom();
    bool found = false;
    point best;
    for (const St_card& r : cards) {
        max_right = std::max(max_right, r.bounds.right());
        max_bottom = std::max(max_bottom, r.bounds.bottom());
        // Shrunk by one on every side, so that a place merely touching a card is allowed.
        rect candidate = inflate({r.bounds.right(), r.bounds.top(), width, height}, -1, -1);
        if (candidate.right() * scale > view_width) continue;
        bool overlaps = std::any_of(cards.begin(), cards.end(), [&](const St_card& c) {
            return intersects(candidate, c.bounds);
        });
        if (overlaps) continue;
        // Takes back the one-unit shrink, so the new card touches its neighbour exactly.
        point corner{candidate.x - 1, candidate.y - 1};
        if (!found || std::hypot(corner.x, corner.y) < std::hypot(best.x, best.y)) best = corner;
        found = true;
    }
    if (found) return best;
    if (width + max_right > view_width) return {0, max_bottom};
    return {max_right, 0};
}

rect new_card_size(double width, double height, double view_width, double view_height) {
    double w = std::round(width), h = std::round(height);
    if (w <= 0 || h <= 0 || view_width <= 0 || view_height <= 0) return {0, 0, w, h};
    double f = std::min({1.0, view_width / w, view_height / h});
    if (f >= 1) return {0, 0, w, h};
    // Whole units, never rounded past the view, never to nothing.
    auto fitted = [f](double side, double room) {
        // A picture 1001 wide in a view of 500.6 would round to 501, so floor(room) holds it at
        // 500. The outer 1 saves thin pictures: 4000 × 1 in a view of 800 × 600 becomes 800 × 1,
        // not 800 × 0.
        return std::max(1.0, std::min(std::round(side * f), std::floor(room)));
    };
    return {0, 0, fitted(w, view_width), fitted(h, view_height)};
}

void select_command(St_page& page, const Str& command, bool by_key) {
    int64_t n = page.count();
    std::vector<int64_t>& sel = page.selection;
    if (command == "SEL_ALL") {
        sel.clear();
        for (int64_t i = 0; i < n; ++i) sel.push_back(i);
    } else if (command == "SEL_INV") {
        // Collected separately, since is_selected reads the very selection that is being replaced.
        std::vector<int64_t> inverse;
        for (int64_t i = 0; i < n; ++i)
            if (!page.is_selected(i)) inverse.push_back(i);
        sel = inverse;
    } else if (command == "SEL_RESET") {
        sel.clear();
    } else if (command == "GO_NEXT" || command == "GO_PREV") {
        if (n == 0) return;  // nothing to step to
        bool next = command == "GO_NEXT";
        int64_t k = 0;
        if (sel.empty()) {
            // A key starts at card 0. Otherwise the step is taken as if from card 0: next gives
            // card 1, or 0 when it is the only card, and previous wraps to the last.
            k = by_key ? 0 : next ? (n < 2 ? 0 : 1) : n - 1;
        } else if (next) {
            // Several selected cards step from their outer end and shrink to one: {3, 1} of 5
            // cards goes on to 4, and from there wraps to 0. The selection need not be sorted,
            // hence the search for the maximum.
            k = *std::max_element(sel.begin(), sel.end()) + 1;
            if (k >= n) k = 0;
        } else {
            k = *std::min_element(sel.begin(), sel.end()) - 1;
            if (k < 0) k = n - 1;
        }
        sel = {k};
    }
}

void restack(St_page& page, const Str& command) {
    // The selected cards are remembered by id, because the exchanges below change which card an
    // index names.
    std::set<int64_t> ids;
    for (int64_t i : page.selection)
        if (i >= 0 && i < page.count()) ids.insert(page.cards[static_cast<size_t>(i)].id);
    if (ids.empty()) return;
    auto& cards = page.cards;
    int64_t n = page.count();
    auto selected = [&](int64_t f) { return ids.count(cards[static_cast<size_t>(f)].id) > 0; };
    // An exchange with a position outside the list does nothing.
    auto exchange = [&](int64_t a, int64_t b) {
        if (a < 0 || b < 0 || a >= n || b >= n) return;
        std::swap(cards[static_cast<size_t>(a)], cards[static_cast<size_t>(b)]);
    };
    if (command == "Z_TOP") {
        for (int64_t f = n - 2; f >= 0; --f)
            if (selected(f)) exchange(n - 1, f);
    } else if (command == "Z_UP") {
        // Runs from the top down, so that a card moved to f + 1 is not met again; the other way
        // round, one Z_UP would carry it to the very top. Z_DOWN runs upwards for the same reason.
        for (int64_t f = n - 2; f >= 0; --f)
            if (selected(f)) exchange(f + 1, f);
    } else if (command == "Z_DOWN") {
        for (int64_t f = 0; f < n; ++f)
            if (selected(f)) exchange(f - 1, f);
    } else if (command == "Z_BOTTOM") {
        for (int64_t f = 1; f < n; ++f)
            if (selected(f)) exchange(0, f);
    } else {
        return;
    }
    page.selection.clear();
    for (int64_t f = 0; f < n; ++f)
        if (selected(f)) page.selection.push_back(f);
}

void align(St_page& page, const Str& command) {
    bool horizontal = command == "ALIGN_LEFT" || command == "ALIGN_RIGHT";
    bool towards_start = command == "ALIGN_LEFT" || command == "ALIGN_TOP";
    if (!horizontal && command != "ALIGN_TOP" && command != "ALIGN_BOTTOM") return;
    std::vector<double> sides;
    for (int64_t i = 0; i < page.count(); ++i) {
        if (page.is_selected(i)) continue;
        const rect& b = page.cards[static_cast<size_t>(i)].bounds;
        sides.push_back(horizontal ? b.left() : b.top());
        sides.push_back(horizontal ? b.right() : b.bottom());
    }
    // Aligning to the other cards needs another card; alone, the cards stay where they are.
    if (sides.empty()) return;
    for (int64_t i = 0; i < page.count(); ++i) {
        if (!page.is_selected(i)) continue;
        rect& b = page.cards[static_cast<size_t>(i)].bounds;
        double& pos = horizontal ? b.x : b.y;
        double size = horizontal ? b.width : b.height;
        if (towards_start) {
            double v = *std::min_element(sides.begin(), sides.end());
            // With sides 0, 100, 150 and 250 and the card at 180, v climbs from 0 to 150. The
            // comparison is strict, so a card already at 150 goes on to 100. At -10 no side fits
            // and v stays 0.
            for (double g : sides)
                if (g > v && g < pos) v = g;
            pos = v;
        } else {
            // The same search for the far edge: a card at 10 with size 50 ends at 60, the nearest
            // side beyond is 100, and the card moves to 50.
            double v = *std::max_element(sides.begin(), sides.end());
            for (double g : sides)
                if (g < v && g > pos + size) v = g;
            pos = v - size;
        }
    }
}

void delete_selected(St_page& page) {
    std::vector<int64_t> gone = page.selection;
    // Erasing from the highest index down keeps the remaining indexes valid. Duplicates have to go
    // first, or the second erase would remove the card that slid into the gap.
    std::sort(gone.begin(), gone.end(), std::greater<>());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (int64_t k : gone)
        if (k >= 0 && k < page.count()) page.cards.erase(page.cards.begin() + k);
    page.selection.clear();
}

void turn_card(St_card& card, int64_t quarters) {
    // The remainder keeps its sign in C++: from 0, a turn of -1 gives -1, and adding 4 makes it 3.
    // quarters has to be odd, because width and height are exchanged whatever its value.
    card.rotation = ((card.rotation + quarters) % 4 + 4) % 4;
    std::swap(card.bounds.width, card.bounds.height);
}

void mirror_card(St_card& card, bool horizontal) {
    // A mirror after a turn is the opposite turn after the same mirror, and the mirrors are
    // applied first.
    card.rotation = (4 - card.rotation) % 4;
    // The rotation is already reversed here: 1 and 3 have changed places, while 0 and 2 stay as
    // they were.
    if (horizontal) {
        card.flip_x = !card.flip_x;
    } else {
        card.flip_y = !card.flip_y;
    }
}

void nudge(St_page& page, double dx, double dy) {
    for (int64_t i : page.selection) {
        if (i < 0 || i >= page.count()) continue;
        rect& b = page.cards[static_cast<size_t>(i)].bounds;
        b = offset_rect(b, dx, dy);
    }
}

}  // namespace quovex
