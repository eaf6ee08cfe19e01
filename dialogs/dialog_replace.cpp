/*
 * Shows two clashing picture files side by side and closes with the name of the button pressed.
 * set_clash() loads both entries and asks for a repaint; on_paint() then gives each entry half of
 * the paintbox through draw_half(), which fits the picture with comparison_place() and writes the
 * lines of clash_lines() over it. No file is renamed or deleted here: the caller gets only the
 * button's name.
 */
#include "dialogs/dialog_replace.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "browse/image_loading.h"
#include "framework/tile_drawing.h"
#include "native/system.h"
#include "runtime/date_time.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"

namespace quovex {

namespace {

constexpr int64_t kBackground = 0xFF404040;

// The entry's picture as decoded: its bitmap, or a GIF's current frame.
Ref<C_Bitmap> picture_of(C_Image& entry) {
    // A filled bitmap wins over the GIF; with neither, the result is none and draw_half() paints
    // only the texts.
    if (!entry.bitmap.is_none() && !entry.bitmap->empty()) return entry.bitmap;
    if (!entry.gif.is_none()) return entry.gif->frame_bitmap();
    return Ref<C_Bitmap>();
}

// "4000 x 3000" on the top edge of the box over the picture: white with a dark shadow.
void draw_size_label(const Ref<C_Canvas>& canvas, const rect& r, const C_Image& entry) {
    Str text(std::to_string(entry.width) + " x " + std::to_string(entry.height));
    // The shadow goes first, one pixel right and down, so that the white text lies on top of it.
    put_text(canvas, r.x + 2, 2, text, C_Colors::BLACK);
    put_text(canvas, r.x + 1, 1, text, C_Colors::WHITE);
}

void draw_half(const Ref<C_Canvas>& canvas, double left, double half_w, double box_h,
               C_Image& entry, const Str& path, bool moving) {
    rect r = comparison_place(left, half_w, box_h, entry.width, entry.height);
    Ref<C_Bitmap> picture = picture_of(entry);
    if (!r.empty() && !picture.is_none()) picture->stretch_draw(canvas, r);
    // Without a usable rectangle the label starts at the middle of the half.
    draw_size_label(canvas, r.empty() ? rect{left + half_w / 2, 0, 0, 0} : r, entry);
    // The file's own words at the foot of its half, over the picture as the size label is.
    DynAStr lines = clash_lines(entry, path, moving);
    double line_h = static_cast<double>(native::points_to_pixels(14));
    // Counted up from the bottom: with a box 400 high and lines of 14 pixels, five lines start at
    // 400 - 4 - 70 = 326.
    double y = box_h - 4 - line_h * static_cast<double>(lines.count());
    for (const Str& line : lines) {
        put_text(canvas, left + 5, y + 1, line, C_Colors::BLACK);
        put_text(canvas, left + 4, y, line, C_Colors::WHITE);
        y += line_h;
    }
}

}  // namespace

DynAStr clash_lines(const C_Image& entry, const Str& path, bool moving) {
    DynAStr lines;
    lines.add(tr(moving ? Txt::Dialog_replace_file_exists_moving
                        : Txt::Dialog_replace_file_exists_in_place));
    lines.add(File_path::file_name_of(path));
    lines.add(File_path::without_trailing_separator(File_path::directory_of(path)));
    // The cast keeps decimals out of the text, since to_string writes six of them for a
    // floating-point size.
    lines.add(Str(std::to_string(static_cast<int64_t>(entry.file_size)) + " ") +
              tr(Txt::Dialog_replace_file_exists_bytes));
    lines.add(date_time_text(entry.modified));
    return lines;
}

// Fits a w x h picture into one half, centred, shrinking but never enlarging it. For a half of 300
// x 400, a 4000 x 3000 picture gets the scale min(0.075, 0.133) and becomes 300 x 225 at y 87.5,
// while one of 100 x 50 keeps its size at x left + 100, y 175. The inflate by -2 comes after that.
// A size of zero or less gives an empty rectangle.
rect comparison_place(double left, double half_w, double box_h, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || half_w <= 0 || box_h <= 0) return {};
    auto dw = static_cast<double>(w), dh = static_cast<double>(h);
    if (dw >= half_w || dh >= box_h) {
        double s = std::min(half_w / dw, box_h / dh);
        dw = dw * s;
        dh = std::round(dh * s);
    }
    return inflate(rect{left + (half_w - dw) / 2, (box_h - dh) / 2, dw, dh}, -2, -2);
}

void C_Dialog_replace::init() {
    C_Dialog_common::init();
    Ref<C_Form> self(this);
    create_column("COL_BUTTONS", layout::BOTTOM, St_sizes_col{.size = 40});
    set_controls_layout(controls_layout::CONTROLS_CENTER);
    rename = new_button(self, "RENAME", tr(Txt::Dialog_replace_file_exists_rename));
    delete_source = new_button(self, "DELETE_SOURCE", "Delete source file");
    cancel = new_button(self, "CANCEL", tr(Txt::Dialog_replace_file_exists_cancel));
    set_cancel_button(cancel);
    create_column("COL_PICTURES", layout::CENTER, St_sizes_col{});
    pbox = new_paintbox(self, "PBOX", "");
    pbox->set_fill(true);
    resize_to(sizing::FIT_TO_DISPLAY, 600, 400);
    set_caption(tr(Txt::Dialog_replace_file_exists_already_exists));
    end_init();
}

void C_Dialog_replace::set_clash(const Ref<C_Image>& source, const Str& source_file,
                                 const Str& target_file) {
    source_entry = source;
    source_path = source_file;
    target_path = target_file;
    // The source entry may come with its details already read; the target below is new, so its
    // details are read every time.
    if (!source_entry->details_read) read_file_details(*source_entry);
    load_image(*source_entry);
    // A fresh entry each time: a second clash shows its own file, not the last one.
    target_entry = C_Image::create();
    target_entry->file_name = target_file;
    target_entry->start();
    read_file_details(*target_entry);
    load_image(*target_entry);
    pbox->invalidate();
}

void C_Dialog_replace::on_click() {
    Str clicked = sender_name();
    // These are the names given to the buttons in init(), and the caller receives them unchanged,
    // so all these places must agree.
    if (clicked == "RENAME" || clicked == "DELETE_SOURCE" || clicked == "CANCEL")
        close_with(clicked);
}

// Needs both entries, so set_clash() has to come before the first paint.
void C_Dialog_replace::on_paint() {
    if (sender_name() != "PBOX") return;
    Ref<C_Canvas> canvas = pbox->canvas;
    // Pixels: one image pixel is one screen pixel, and small pictures are never enlarged.
    double w = static_cast<double>(native::points_to_pixels(pbox->size('H')));
    double h = static_cast<double>(native::points_to_pixels(pbox->size('V')));
    canvas->units = units::PIXELS;
    canvas->pen_style = pen_style::CLEAR_PEN;
    canvas->brush_style = brush_style::SOLID_BRUSH;
    canvas->brush_color = kBackground;
    canvas->rectangle({0, 0, w, h});
    canvas->pen_style = pen_style::SOLID_PEN;
    canvas->brush_style = brush_style::CLEAR_BRUSH;
    canvas->set_font(C_Font::new_font("Arial", 10));
    double half = w / 2;
    draw_half(canvas, 0, half, h, *source_entry, source_path, true);
    draw_half(canvas, half, half, h, *target_entry, target_path, false);
    // The canvas goes back to points, as the pixel units are meant for this drawing only.
    canvas->units = units::POINTS;
}

}  // namespace quovex
