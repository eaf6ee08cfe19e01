#pragma once
// The page file: the cards of a collage page as a small JSON text, so that a page can be
// finished another day. It lists each card's file, bounds, quarter turns and mirrors in
// stacking order:
//
//   {"format": "quovex-collage-page", "version": 1,
//    "cards": [{"file": "/photos/a.jpg", "x": 0, "y": 0, "width": 400, "height": 300,
//               "rotation": 0, "flip_x": false, "flip_y": false}]}
//
// Reading never trusts the file: its size, nesting, number of cards and every value are
// checked, and a file that fails any check gives an error and no cards at all.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/geometry.h"
#include "runtime/str.h"

namespace quovex {

struct St_page_card {
    Str file;
    rect bounds;
    int64_t rotation = 0;
    bool flip_x = false, flip_y = false;
    friend bool operator==(const St_page_card&, const St_page_card&) = default;
};

// Larger page files are refused before they are read.
constexpr int64_t kMaxPageFileBytes = int64_t{4} << 20;
constexpr int64_t kMaxPageCards = 20000;

std::string page_to_json(const std::vector<St_page_card>& cards);
// The cards of a page text; relative file names are taken from `base_dir` (ending in "/").
// False with `error` set (a short English description) when the text is not a page.
bool page_from_json(std::string_view text, const Str& base_dir, std::vector<St_page_card>& cards,
                    Str& error);

// Replaces `file` with `text` whole or not at all (runtime/atomic_file.h); false on failure. A
// new file gets `mode` less the umask.
bool write_page_file(const Str& file, const std::string& text, Str& error, int mode = 0666);
bool read_page_file(const Str& file, std::string& text, Str& error);
// The cards of the page file `file` (read, then taken from its text with the file's folder as the
// base of relative names); false with `error` set when it cannot be read or is not a page.
bool load_page_file(const Str& file, std::vector<St_page_card>& cards, Str& error);

// Where a page nobody saved is kept between runs: "unsaved-page.json" in the program's folder
// of $XDG_STATE_HOME (default ~/.local/state); "" when neither is known.
Str kept_page_file();

}  // namespace quovex
