#pragma once
// The page of the collage editor as plain data: its cards in stacking order and the selection,
// with every edit that works on them alone (placement of a new card, stacking order,
// alignment, stepping the selection, turning and mirroring). No window is involved, so the
// rules can be tested and benchmarked by themselves.

#include <cstdint>
#include <vector>

#include "browse/image.h"
#include "framework/geometry.h"
#include "runtime/str.h"

namespace quovex {

// One picture on the page.
struct St_card {
    int64_t id = 0;      // unique within the editor; names the card while indexes change
    Ref<C_Image> entry;  // the editor's own entry for the file (shared by cards of one file)
    rect bounds;         // place and size on the page, in page units
    double angle = 0;    // always 0: cards are drawn upright
    // How the picture is shown: mirrored first, then turned clockwise by quarter turns.
    int64_t rotation = 0;  // 0 to 3
    bool flip_x = false, flip_y = false;

    Str file() const { return entry->file_name; }
    // Everything the user can change; the entry counts by its file.
    friend bool operator==(const St_card& a, const St_card& b) {
        return a.id == b.id && a.entry->file_name == b.entry->file_name && a.bounds == b.bounds &&
               a.rotation == b.rotation && a.flip_x == b.flip_x && a.flip_y == b.flip_y;
    }
};

// What one undo step restores.
struct St_page {
    std::vector<St_card> cards;      // element 0 is drawn first (bottom)
    std::vector<int64_t> selection;  // indexes into cards, in the order they were selected
    friend bool operator==(const St_page&, const St_page&) = default;

    bool is_selected(int64_t index) const;
    int64_t count() const { return static_cast<int64_t>(cards.size()); }
};

// Where a new card of `width` × `height` goes: beside an existing card (right of it, aligned to
// its top) where it overlaps nothing and stays inside `view_width` at `scale`, the place
// nearest the page's origin winning; else right of everything, or below everything when the
// row would pass the view's width.
point place_new_card(const std::vector<St_card>& cards, double width, double height,
                     double view_width, double scale);

// The size of a new card for a picture of `width` × `height`: the picture's own size in whole
// units, or, when that is larger than the part of the page in view (`view_width` ×
// `view_height` page units), the largest size with the picture's proportions that fits it. A
// view not laid out yet (no area) shrinks nothing.
rect new_card_size(double width, double height, double view_width, double view_height);

// The selection commands: "SEL_ALL", "SEL_INV", "SEL_RESET", "GO_NEXT", "GO_PREV". A key's
// step (`by_key`) on an empty selection selects card 0.
void select_command(St_page& page, const Str& command, bool by_key = false);

// "Z_TOP", "Z_UP", "Z_DOWN", "Z_BOTTOM": exchanges of positions; the selection follows the
// cards and becomes ascending.
void restack(St_page& page, const Str& command);

// "ALIGN_LEFT", "ALIGN_RIGHT", "ALIGN_TOP", "ALIGN_BOTTOM": each selected card's edge jumps to
// the nearest edge of an unselected card in that direction (the farthest one when none lies
// that way). With no unselected card nothing moves.
void align(St_page& page, const Str& command);

// Removes the selected cards.
void delete_selected(St_page& page);

// Turns the picture a quarter clockwise (`quarters` 1) or anticlockwise (-1); the bounds keep
// their top-left corner and exchange width and height.
void turn_card(St_card& card, int64_t quarters);
// Mirrors the picture as it is seen, turned or not.
void mirror_card(St_card& card, bool horizontal);

// Moves the selected cards by (dx, dy) page units.
void nudge(St_page& page, double dx, double dy);

}  // namespace quovex
