#pragma once
// C_Report: a printable document of pages, each with its own paper size, orientation and
// margins, and drawing commands (rectangles, lines, texts) placed on those pages. A printer
// (printer.h) asks it to render one page at a time on its canvas. Reports that draw pages of
// their own derive from it and override prepare and render_page.

#include <cstdint>
#include <vector>

#include "framework/canvas.h"
#include "framework/geometry.h"
#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

QUOVEX_ENUM(page_size, A4, A3, A5, CUSTOM_SIZE)
QUOVEX_ENUM(kind_command, RECT, LINE, TEXT, COUNT)

struct St_margins {
    double left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const St_margins&, const St_margins&) = default;
};

// One page: its size in points as if portrait, and whether it is printed turned.
struct page_attr {
    double width = 0, height = 0;
    bool landscape = false;
    St_margins margins;
};

struct command {
    int64_t page = 0;
    kind_command kind = kind_command::RECT;
    point from, to;
    double line_width = 1;
    int64_t color = 0xFF000000;
    bool no_fill = false;
    bool page_count_text = false;  // TEXT: the number of pages instead of the text
    int32_t font_index = 0;
    double font_size = 10;   // 1 or less means 10
    int32_t font_style = 0;  // bits: bold, italic, underline, strike-out
};

// Portrait sizes in points.
point page_size_points(page_size kind);

class C_Report : public Zant_class<C_Report> {
public:
    static constexpr double kDefaultMargin = 28.34;

    Str title;
    DynAStr font_names;
    Ref<C_Canvas> canvas;
    double page_width = 597.6, page_height = 842.4;  // the current page, portrait
    bool landscape = false;
    St_margins margins;
    std::vector<page_attr> pages;
    int64_t current_page = 0;
    point position;
    std::vector<command> commands;
    DynAStr command_texts;
    double render_scale = 1.0;
    bool keep_transform = false, no_background = false;

    // One A4 portrait page with the default margins, no commands.
    void reset();
    // The current page's size (`size` for CUSTOM_SIZE, portrait) and orientation; with
    // `check_position`, a new page when the position lies beyond this one.
    void set_page(page_size kind, point size, bool check_position, bool turned);
    void next_page();
    int64_t page_count() const { return static_cast<int64_t>(pages.size()); }
    bool is_landscape(int64_t page) const;
    // The page as printed: width and height exchanged when it is landscape. Of `page`, or of
    // the current page.
    double printed_width(int64_t page = -1) const;
    double printed_height(int64_t page = -1) const;
    void set_canvas(const Ref<C_Canvas>& target) { canvas = target; }

    void add_command(const command& c, const Str& text = Str());

    // Draws one page on the canvas (points): white paper, then the commands of that page.
    virtual void render_page(int64_t page);
    virtual void prepare() {}
    void prepare_report();

private:
    void run_command(const command& c, int64_t index);
};

}  // namespace quovex
