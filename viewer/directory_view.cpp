// The directory views: the collage, the thumbnail grid and the caption list drawn from the
// laid-out places, hover selection, wheel and button scrolling, and giving back the decoded
// images of entries that have not been drawn for a while.

#include <algorithm>
#include <cmath>
#include <limits>

#include "browse/image_loading.h"
#include "framework/colors.h"
#include "native/system.h"
#include "native/window.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"
#include "viewer/captions.h"
#include "viewer/vistrel.h"

namespace quovex {

namespace {

constexpr int64_t kSilver = 0xC0C0C0;
// Scrolling: a key's step is this part of the view's height, as is a wheel notch (0.25 wheel
// units) in the middle of the view; towards the edges a notch goes up to (1 + kEdgeBoost) times
// as far.
constexpr double kScrollStep = 0.1;
constexpr double kWheelNotch = 0.25;
constexpr double kEdgeBoost = 2;
constexpr int64_t kRed = static_cast<int32_t>(0xFF0000FF);
constexpr int64_t kYellow = static_cast<int32_t>(0xFF00FFFF);

Str whole(double v) {
    return Str(std::to_string(static_cast<int64_t>(v)));
}

// The frame around a tile: `width` pixels drawn just outside `t`.
void frame(const Ref<C_Canvas>& canvas, const rect& t, int64_t color, double width) {
    canvas->brush_style = brush_style::CLEAR_BRUSH;
    canvas->pen_color = color;
    canvas->pen_width = width;
    canvas->rectangle(inflate(t, width / 2, width / 2));
    canvas->brush_style = brush_style::SOLID_BRUSH;
}

// An arrow of size s (points) in a scroll button, pointing down for positive speeds.
void arrow(const Ref<C_Canvas>& canvas, const scroll_button& b) {
    double s = 3 + 1.5 * static_cast<double>(std::min<int64_t>(4, std::llabs(b.speed)));
    double d = b.speed > 0 ? 1 : -1;
    DynA<point> shape{point{b.x - s, b.y - d * s / 2}, point{b.x + s, b.y - d * s / 2},
                      point{b.x, b.y + d * s / 2 + 1}};
    canvas->pen_color = C_Colors::BLACK;
    canvas->brush_color = C_Colors::BLACK;
    canvas->polygon(shape, true);
}

}  // namespace

bool Directory_view::collage_step(Entry_list& entries, const Layout_inputs& in, int64_t budget_ms) {
    layout_.area_w = in.area_w;
    layout_.area_h = in.area_h;
    layout_.density = in.density;
    layout_.by_dim = in.by_dim;
    layout_.sorter = in.sorter;
    layout_.wait_for_headers = in.listing;
    layout_.more_coming = in.listing;
    return layout_.build_collage_step(entries, budget_ms);
}

void Directory_view::lay_out_list(Entry_list& entries, const Layout_inputs& in, bool captions,
                                  int64_t thumb_w, int64_t thumb_h, int64_t from) {
    layout_.density = in.density;
    layout_.sorter = in.sorter;
    layout_.layout_list(entries, captions, thumb_w, thumb_h, from);
}

bool Directory_view::scroll_to(double y, double view_height) {
    double before = scroll_y_;
    scroll_y_ = y;
    clamp(view_height);
    if (scroll_y_ == before) return false;
    direction_ = scroll_y_ > before ? 1 : -1;
    return true;
}

void Directory_view::clamp(double view_height) {
    scroll_y_ = std::max(0.0, std::min(scroll_y_, layout_.content_height - view_height));
}

int64_t Directory_view::glide_by(double step, double view_height) {
    double before = scroll_y_;
    scroll_y_ += step;
    clamp(view_height);
    int64_t moved =
        static_cast<int64_t>(std::llround(scroll_y_)) - static_cast<int64_t>(std::llround(before));
    // Less than a pixel stays in the offset and adds up with the next steps.
    if (moved == 0) return 0;
    scroll_y_ = before + static_cast<double>(moved);
    direction_ = moved > 0 ? 1 : -1;
    return moved;
}

int64_t Directory_view::button_at(const point& m) const {
    for (size_t k = 0; k < speed_table_.size(); ++k)
        if (distance(m, point{speed_table_[k].x, speed_table_[k].y}) <= 10)
            return static_cast<int64_t>(k);
    return -1;
}

double Directory_view::take_glide_time(date_time now) {
    double t = std::max(0.0, now - glide_mark_);
    glide_mark_ = now;
    return t;
}

double Directory_view::take_pending() {
    double amount = pending_;
    pending_ = 0;
    return amount;
}

bool Directory_view::zone_changed(int64_t zone) {
    bool changed = zone != last_zone_;
    last_zone_ = zone;
    return changed;
}

bool C_Vistrel::same_directory(int64_t i, int64_t j) const {
    return quovex::same_directory(*images.get(i), *images.get(j));
}

int64_t C_Vistrel::dir_run_length(const Str& directory, int64_t index) const {
    int64_t n = 0;
    for (int64_t i = index;
         i < images.count() && directory_view(images.get(i)->file_name) == directory.view(); ++i)
        ++n;
    return n;
}

void C_Vistrel::paint_group_header(const Ref<C_Canvas>& canvas, const Str& entry_dir, int64_t i,
                                   double tile_top) {
    Str shown = File_path::without_trailing_separator(entry_dir);
    Str prefix = scan_dir + "/";
    if (shown.starts_with(prefix.view())) shown = Str(shown.view().substr(prefix.view().size()));
    canvas->set_font(C_Font::new_font("Arial", 12));
    put_text(canvas, static_cast<double>(px(10)), tile_top - static_cast<double>(px(15)),
             shown + " [" + whole(static_cast<double>(dir_run_length(entry_dir, i))) + "]",
             kSilver);
    canvas->set_font(C_Font::new_font("Arial", 10));
}

Ref<C_Bitmap> C_Vistrel::tile_picture(C_Image& entry, const rect& t, bool& from_thumb) {
    from_thumb = false;
    bool turned = entry.rotation != 0 || entry.flip_x || entry.flip_y;
    const Ref<C_Bitmap>& thumb = entry.thumb;
    if (turned && !entry.bitmap.is_none()) return transformed(entry, entry.bitmap);
    if (!thumb.is_none() && t.width <= thumb->width() + 1 && t.height <= thumb->height() + 1) {
        from_thumb = true;
        return thumb;
    }
    if (!entry.gif.is_none()) return entry.gif->frame_bitmap();
    if (!entry.bitmap.is_none()) return entry.bitmap;
    from_thumb = !thumb.is_none();  // a smaller decode is better than an empty tile
    return thumb;
}

void C_Vistrel::paint_tile_overlays(const Ref<C_Canvas>& canvas, const C_Image& entry,
                                    const rect& t, bool show_sizes, bool show_name,
                                    const Ref<C_Bitmap>& thumb) {
    if (show_sizes && entry.width > 0 && entry.height > 0) {
        Str text = whole(static_cast<double>(entry.width)) + " x " +
                   whole(static_cast<double>(entry.height));
        if (!thumb.is_none())
            text = text + " [" + whole(static_cast<double>(thumb->width())) + " x " +
                   whole(static_cast<double>(thumb->height())) + "]";
        put_text(canvas, t.x + 1, t.y + 1, text, C_Colors::BLACK);
        put_text(canvas, t.x, t.y, text, C_Colors::WHITE);
    }
    if (show_name) {
        Str shown_name = File_path::file_name_of(entry.file_name);
        put_text(canvas, t.x + 2, t.y, shown_name, C_Colors::BLACK);
        put_text(canvas, t.x + 1, t.y - 1, shown_name, C_Colors::WHITE);
    }
}

int64_t C_Vistrel::first_near(double y) const {
    // Row tops never go up along the laid-out entries.
    int64_t lo = 0, hi = std::min(dir_view.layout().built, images.count());
    while (lo < hi) {
        int64_t mid = lo + (hi - lo) / 2;
        if (images.get(mid)->place.top() < y) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void C_Vistrel::paint_directory(const Ref<C_Canvas>& canvas) {
    if (++last_paint == 0) ++last_paint;
    dir_view.set_loading_allowed(true);
    Str previous_caption_dir = caption_dir;
    caption_dir = Str();
    double width = view_width_px(), height = view_height_px();
    rect view{0, 0, width, height};
    if (dir_view.blitting() && !pb->pending.empty()) clear_scrolled_band(canvas);
    bool ctrl = control_held(), shift = shift_held();
    double lowest = -1;  // bottom of the tiles drawn so far
    Str header_dir;
    rect current_tile;
    bool current_seen = false;
    int64_t first_drawn = -1;
    canvas->set_font(C_Font::new_font("Arial", 10));
    // The laid-out entries go down the view row by row: only the rows near the view are looked
    // at, whatever the folder's size. Entries past the layout keep what places they had.
    const int64_t built = std::min(dir_view.layout().built, images.count());
    const int64_t start = first_near(dir_view.scroll_y() - std::max(3 * height, 4096.0));
    const int64_t end = std::min(images.count(), dir_view.placed_end());
    for (int64_t i = start; i < end; ++i) {
        if (i < built && images.get(i)->place.top() > dir_view.scroll_y() + height) i = built;
        if (i >= end) break;
        if (images.get(i)->place.height <= 0) continue;
        Ref<C_Image> entry = images.get(i);
        rect r = offset_rect(entry->place, 0, -dir_view.scroll_y());
        r.width = std::max(1.0, r.width);
        if (!intersects(r, view)) continue;
        Str entry_dir = directory_part(entry->file_name);
        if (caption_dir.empty()) caption_dir = File_path::without_trailing_separator(entry_dir);
        // The bands between rows only need black when the background was not cleared (a
        // scroll blit); otherwise they would cut the captions that reach below their rows.
        if (dir_view.blitting() && i >= 1 && lowest >= 0 && r.top() > lowest) {
            canvas->brush_color = C_Colors::BLACK;
            canvas->pen_color = C_Colors::BLACK;
            canvas->pen_width = 1;
            canvas->rectangle({0, lowest, width, r.top() - lowest});
        }
        // The first entry has no room for a header above it; its directory counts as named,
        // or the next tile of the same directory would get a header across the first one.
        if (i == 0) header_dir = entry_dir;
        if (i >= 1 && entry_dir != header_dir) {
            header_dir = entry_dir;
            paint_group_header(canvas, entry_dir, i, r.top());
        }
        if (first_drawn < 0) first_drawn = i;
        rect t = paint_entry(canvas, *entry, i, r, ctrl, shift);
        if (entry->file_name == cur_file) {
            current_tile = t;
            current_seen = true;
        }
        lowest = std::max(lowest, r.bottom());
    }
    if (caption_dir != previous_caption_dir) refresh_caption_directory();
    if (current_seen && !timer_2->enabled()) frame(canvas, current_tile, kRed, 2);
    canvas->clip = rect();

    paint_scroll_controls(canvas);
    want_lookahead(first_drawn, additional->load_position);
}

void C_Vistrel::clear_scrolled_band(const Ref<C_Canvas>& canvas) {
    // Only the band that scrolled into view is painted; the rest was moved.
    const rect& p = pb->pending;
    rect band{p.x, p.y, p.width + 1, p.height + 1};
    canvas->clip = band;
    canvas->brush_color = C_Colors::BLACK;
    canvas->brush_style = brush_style::SOLID_BRUSH;
    canvas->pen_color = C_Colors::BLACK;
    canvas->rectangle(band);
}

rect C_Vistrel::paint_entry(const Ref<C_Canvas>& canvas, C_Image& entry, int64_t i, const rect& r,
                            bool ctrl, bool shift) {
    rect t = inflate(r, -1, -1);
    // Drawn on whole pixels, edge by edge: the picture then lies exactly inside its frame, and
    // one black pixel parts every two neighbours' frames, wherever the layout put their edges.
    rect drawn = on_whole_pixels(t);
    entry.paint_mark = last_paint;
    bool has_tile = t.width > 0 && t.height > 0;  // the caption list draws text only
    // The lists place entries without reading them; a tile's decode tells the size, and the
    // caption list, which decodes nothing, asks the header for its captions' text.
    if (!has_tile) decoder->want_size(entry, Decode_lane::QUICK, i);
    // Painting draws what is there and asks for what is missing: the workers decode it, top
    // to bottom, and the tile is painted again when its pixels arrive.
    if (has_tile && entry.place.height > 0.1)
        decoder->want_tile(entry, static_cast<int64_t>(t.width), static_cast<int64_t>(t.height),
                           Decode_lane::VISIBLE, i, static_cast<int64_t>(drawn.width),
                           static_cast<int64_t>(drawn.height));
    bool from_thumb = false;
    Ref<C_Bitmap> picture = tile_picture(entry, t, from_thumb);
    if (picture.is_none() && has_tile && entry.place.height > 0.1 && !entry.load_failed)
        dir_view.set_loading_allowed(false);  // a broken file does not hold up scrolling
    if (!picture.is_none()) {
        draw_tile(canvas, drawn, picture);
    } else if (has_tile && entry.broken()) {
        draw_broken_mark(canvas, drawn, unreadable_text(entry.why_unreadable));
    }
    frame(canvas, drawn, kSilver, 1);
    paint_tile_overlays(canvas, entry, t, ctrl, shift, from_thumb ? picture : Ref<C_Bitmap>());
    entry.list_index = i;
    // The look-ahead goes on from the last entry drawn, in every mode.
    additional->load_position = i;
    if (additional->mode != mode_view::COLLAGE) additional->draw_caption(canvas, entry, t);
    return drawn;
}

void C_Vistrel::want_lookahead(int64_t first_drawn, int64_t last_drawn) {
    // The ten entries beyond the view in the direction it moves, in that order; entries not
    // laid out yet end it.
    bool up = dir_view.direction() < 0 && first_drawn > 0;
    int64_t from = up ? first_drawn - 1 : std::max<int64_t>(0, last_drawn + 1);
    for (int64_t k = 0; k < 10; ++k) {
        int64_t i = up ? from - k : from + k;
        if (i < 0 || i >= images.count()) return;
        C_Image& entry = *images.get(i);
        if (entry.place.width <= 0.1) return;
        auto box_w = static_cast<int64_t>(entry.place.width - 2);
        auto box_h = static_cast<int64_t>(entry.place.height - 2);
        // Drawn one pixel in from the place on every side, as the paint draws it.
        decoder->want_tile(entry, box_w, box_h, Decode_lane::LOOKAHEAD, k,
                           static_cast<int64_t>(std::rint(entry.place.width - 2)),
                           static_cast<int64_t>(std::rint(entry.place.height - 2)));
    }
}

void C_Vistrel::deliver_decodes() {
    if (!decoder) return;
    std::vector<Ref<C_Image>> changed = decoder->deliver([this](const std::string& path) {
        int64_t i = find_entry(Str(path));
        return i >= 0 ? images.get(i) : Ref<C_Image>();
    });
    if (changed.empty()) return;
    rect view{0, 0, view_width_px(), view_height_px()};
    bool whole_view = false;
    for (const Ref<C_Image>& entry : changed) {
        // Decoded ahead: drawn or not, it gives its pixels back like a drawn one.
        if (entry->paint_mark == 0) entry->paint_mark = last_paint;
        if (single) {
            if (entry->file_name != cur_file) continue;
            whole_view = true;
            show_image(entry);  // a decode may have told the size
            if (!entry->gif.is_none()) start_gif_timer(entry);
            continue;
        }
        rect r = offset_rect(entry->place, 0, -dir_view.scroll_y());
        // A caption's text runs beside its thumbnail, or along its line (which has no width
        // of its own), to the right of the view: the size a decode learned shows there.
        if (additional->mode != mode_view::COLLAGE) r.width = std::max(r.width, view.width - r.x);
        if (entry->place.height <= 0 || !intersects(r, view)) continue;
        pb->invalidate_pixels(with_frame_margin(r));
    }
    if (whole_view) pb->invalidate();
}

bool C_Vistrel::settle_decodes(int64_t ms) {
    return decoder->settle([this] { pb->invalidate(), pb->paint_now(); },
                           [this] { deliver_decodes(); }, ms);
}

void C_Vistrel::paint_scroll_controls(const Ref<C_Canvas>& canvas) {
    double height = view_height_px();
    canvas->units = units::POINTS;
    double w = pb->size('H'), h = pb->size('V');
    point m = mouse_in_box();
    double content = dir_view.content_height(), y = dir_view.scroll_y();
    bool gliding = dir_view.gliding();
    bool side = m.x < w / 4 || m.x > w * 3 / 4;
    if (side && content > 0 && content - y >= height - 1 && !gliding) {
        rect bar{w - 14, h * y / content, 10, h * (y + height) / content - h * y / content};
        canvas->brush_color = C_Colors::WHITE;
        canvas->pen_color = kSilver;
        canvas->pen_width = 1;
        canvas->rectangle(bar);
    }
    std::vector<scroll_button> table;
    if (h > 40 && w > 90) {
        const double xs[3] = {w / 3 - 10, w / 2, 2 * w / 3};
        const int64_t down[3] = {1, 2, 4}, up[3] = {-1, -2, -3};
        for (int k = 0; k < 3; ++k) table.push_back({xs[k], h - 14, down[k]});
        if (y > 0)
            for (int k = 0; k < 3; ++k) table.push_back({xs[k], 14, up[k]});
    }
    dir_view.set_buttons(table);
    int64_t drawn = 0;
    bool fits = content <= height;
    if (!gliding && !images.empty() && !fits) {
        for (const scroll_button& b : table) {
            bool top = b.y<h / 4, bottom = b.y> h * 3 / 4;
            if ((top && m.y >= h / 4) || (bottom && m.y <= h * 3 / 4)) continue;
            ++drawn;
            bool hot = distance(m, point{b.x, b.y}) <= 10;
            canvas->pen_color = kSilver;
            canvas->pen_width = 2;
            canvas->brush_color = hot ? kYellow : C_Colors::WHITE;
            canvas->ellipse({b.x - 10, b.y - 10, 20, 20});
            arrow(canvas, b);
        }
    }
    dir_view.buttons_painted(drawn);
    canvas->units = units::PIXELS;
    canvas->pen_width = 1;
}

void C_Additional_collage::draw_caption(const Ref<C_Canvas>& canvas, C_Image& entry,
                                        const rect& t) {
    Ref<C_Vistrel> w = window.lock();
    double x = t.right() + static_cast<double>(w->px(4));
    if (w->dir_view.gliding()) {
        canvas->brush_color = C_Colors::BLACK;
        canvas->pen_color = C_Colors::BLACK;
        canvas->rectangle({x - 2, t.y, w->view_width_px() - x + 2, t.height});
    }
    bool current = entry.file_name == w->cur_file;
    Ref<C_Font> font = C_Font::new_font("Arial", 10);
    font->bold = current;
    canvas->set_font(font);
    double y = t.y, column_width = 0;
    for (const Str& line : caption_lines(entry)) {
        rect size = canvas->text_size(line);
        if (y > t.y && y + size.height > t.bottom()) {  // a low tile continues to the right
            x += column_width + static_cast<double>(w->px(10));
            y = t.y;
            column_width = 0;
        }
        put_text(canvas, x, y, line, current ? C_Colors::WHITE : kSilver);
        column_width = std::max(column_width, size.width);
        y += size.height;
    }
    canvas->set_font(C_Font::new_font("Arial", 10));
}

DynAStr C_Additional_collage::caption_lines(const C_Image& entry) const {
    Ref<C_Vistrel> w = window.lock();
    Str name = entry.file_name;
    Str prefix = w->dir + "/";
    if (name.starts_with(prefix.view())) name = Str(name.view().substr(prefix.view().size()));
    // A file that shows nothing says why where the picture's size would be.
    Str dimensions = entry.broken()
                         ? unreadable_text(entry.why_unreadable)
                         : Str(std::to_string(entry.width) + " x " + std::to_string(entry.height));
    Str sizes = dimensions + " [" + File_path::size_text(entry.file_size) + "]";
    if (!entry.gif.is_none() && entry.gif->frame_count() > 1)
        sizes = sizes + " <" + Str(std::to_string(entry.gif->frame_count())) + ">";
    Str modified = tr(Txt::Additional_collage_Modified) + " " + date_time_text(entry.modified);
    return DynAStr{name, sizes, modified};
}

rect C_Additional_collage::caption_area(const rect& tile) const {
    if (mode == mode_view::COLLAGE) return {};
    Ref<C_Vistrel> w = window.lock();
    double height = std::max(tile.height, static_cast<double>(w->px(13)) * 3);
    return {tile.right(), tile.y, std::max(0.0, w->view_width_px() - tile.right()), height};
}

void C_Vistrel::release_unused() {
    rect view{0, 0, view_width_px(), view_height_px()};
    for (int64_t i = 0; i < images.count(); ++i) {
        const Ref<C_Image>& entry = images.get(i);
        if (entry->paint_mark == 0) continue;
        if (!entry->decoded()) continue;
        if (std::llabs(last_paint - entry->paint_mark) <= kReleaseAfterPaints) continue;
        if (!single && entry->place.height > 0 &&
            intersects(offset_rect(entry->place, 0, -dir_view.scroll_y()), view))
            continue;
        if (entry == current_image) current_image = Ref<C_Image>();
        images.set(i, entry->copy_entry());
    }
}

void C_Vistrel::keep_within_budget() {
    int64_t total = 0;
    std::vector<std::pair<int64_t, int64_t>> oldest;  // paint mark, index
    rect view{0, 0, view_width_px(), view_height_px()};
    int64_t current = find_entry(cur_file);
    for (int64_t i = 0; i < images.count(); ++i) {
        const Ref<C_Image>& entry = images.get(i);
        int64_t bytes = entry->decoded_bytes();
        if (bytes == 0) continue;
        total += bytes;
        bool kept = single
                        ? std::llabs(i - current) <= 1
                        : entry->place.height > 0 &&
                              intersects(offset_rect(entry->place, 0, -dir_view.scroll_y()), view);
        if (!kept) oldest.emplace_back(entry->paint_mark, i);
    }
    if (total <= memory_budget_) return;
    std::sort(oldest.begin(), oldest.end());
    for (const auto& [mark, i] : oldest) {
        const Ref<C_Image>& entry = images.get(i);
        total -= entry->decoded_bytes();
        if (entry == current_image) current_image = Ref<C_Image>();
        images.set(i, entry->copy_entry());
        if (total <= memory_budget_) return;
    }
}

bool C_Vistrel::hover_select() {
    if (single) return !cur_file.empty();
    dir_view.hovered(mouse_in_box());
    int64_t best = entry_at_mouse();
    if (best >= 0 && images.get(best)->file_name != cur_file) {
        int64_t old = find_entry(cur_file);
        if (old >= 0)
            pb->invalidate_pixels(
                with_frame_margin(offset_rect(images.get(old)->place, 0, -dir_view.scroll_y())));
        cur_file = images.get(best)->file_name;
        pb->invalidate_pixels(
            with_frame_margin(offset_rect(images.get(best)->place, 0, -dir_view.scroll_y())));
    }
    return !cur_file.empty();
}

void C_Vistrel::clamp_scroll() {
    dir_view.clamp(view_height_px());
}

double C_Vistrel::key_scroll_px(double steps) const {
    return view_height_px() * kScrollStep * steps;
}

double C_Vistrel::wheel_scroll_px(double wheel) const {
    // The mouse's distance from the centre, 0 there and 1 at the nearest edge, adds up to twice
    // the base step. A factor that starts near 0 (the square of the distance alone) left the
    // wheel all but dead over most of the view.
    point m = mouse_in_box();
    double w = pb->size('H'), h = pb->size('V');
    double rx = w > 0 ? std::min(1.0, 2 * std::fabs(m.x - w / 2) / w) : 0;
    double ry = h > 0 ? std::min(1.0, 2 * std::fabs(m.y - h / 2) / h) : 0;
    double edge = std::max(rx, ry);
    return key_scroll_px(wheel / kWheelNotch) * (1 + kEdgeBoost * edge * edge);
}

void C_Vistrel::scroll_by(double pixels) {
    double height = view_height_px();
    if (!dir_view.scroll_to(dir_view.scroll_y() - pixels, height)) return;
    pb->invalidate();
    int64_t current = find_entry(cur_file);
    rect view{0, 0, view_width_px(), height};
    auto visible = [&](int64_t i) {
        const Ref<C_Image>& e = images.get(i);
        return e->place.height > 0.1 &&
               intersects(offset_rect(e->place, 0, -dir_view.scroll_y()), view);
    };
    if (current >= 0 && visible(current)) return;
    for (int64_t i = 0; i < images.count(); ++i) {
        if (visible(i)) {
            cur_file = images.get(i)->file_name;
            return;
        }
    }
}

int64_t C_Vistrel::button_under_mouse() const {
    return dir_view.button_at(mouse_in_box());
}

void C_Vistrel::stop_auto_scroll() {
    timer_2->set_enabled(false);
    // Buttons, indicator and the current frame come back.
    if (dir_view.gliding()) pb->invalidate();
    dir_view.set_gliding(false);
    dir_view.drop_pending();
}

void C_Vistrel::start_button_scroll() {
    int64_t b = single ? -1 : button_under_mouse();
    if (b < 0) return;
    const scroll_button& sb = dir_view.buttons()[static_cast<size_t>(b)];
    point m = mouse_in_box();
    double h = pb->size('V'), y = dir_view.scroll_y();
    bool up = sb.speed < 0 && y > 0 && m.y < h / 4;
    bool down = sb.speed > 0 && dir_view.content_height() - y > view_height_px() && m.y > h * 3 / 4;
    if (!up && !down) return;
    if (!dir_view.gliding()) pb->invalidate();  // buttons and indicator go while it glides
    dir_view.set_gliding(true);
    if (!timer_2->enabled()) {
        dir_view.mark_glide(now_date_time());
        timer_2->set_enabled(true);
    }
}

bool C_Vistrel::smooth_scroll_step() {
    if (single) return false;
    int64_t b = button_under_mouse();
    if (b < 0 && dir_view.gliding()) return false;
    double speed =
        b >= 0 ? static_cast<double>(dir_view.buttons()[static_cast<size_t>(b)].speed) : 0;
    double t = dir_view.take_glide_time(now_date_time());
    double step = t <= 500 ? 4 * speed * t / 16 : 4 * speed;
    // Two ticks within one millisecond make no step, but the button still holds the mouse.
    if (step == 0) return speed != 0;
    if (std::fabs(step) > 1 && !dir_view.loading_allowed())
        return true;  // visible tiles still wait for pixels
    int64_t moved = dir_view.glide_by(step, view_height_px());
    dir_view.set_gliding(true);
    if (moved != 0) {
        Directory_view::Blit blit(dir_view);
        pb->scroll_buffer(moved);
        pb->paint_now();
    }
    return true;
}

void C_Vistrel::jump_scroll() {
    double h = pb->size('V');
    if (h <= 0) return;
    dir_view.scroll_to(mouse_in_box().y / h * dir_view.content_height(), view_height_px());
    pb->invalidate();
}

void C_Vistrel::page_group(bool down) {
    int64_t i = find_entry(cur_file);
    int64_t n = images.count();
    if (n == 0) return;
    if (i < 0) i = 0;
    auto go = [&](int64_t k) {
        cur_file = images.get(k)->file_name;
        dir_view.show_at(images.get(k)->place.top() - static_cast<double>(px(20)));
        clamp_scroll();
    };
    if (down) {
        int64_t k = i + 1;
        while (k < n && same_directory(k, i)) ++k;
        if (k >= n) return;
        go(k);
    } else {
        int64_t start = i;
        while (start > 0 && same_directory(start - 1, i)) --start;  // first of this group
        if (start == 0) {
            dir_view.show_at(0);
        } else {
            int64_t k = start - 1;
            while (k > 0 && same_directory(k - 1, start - 1)) --k;
            go(k);
        }
    }
    pb->invalidate();
}

Directory_view::Layout_inputs C_Vistrel::layout_inputs() const {
    Directory_view::Layout_inputs in;
    in.area_w = pb->size('H');
    in.area_h = pb->size('V');
    in.density = pb->density();
    in.by_dim = additional->order == sort_by::BY_DIM;
    in.sorter = additional;
    in.listing = listing();
    return in;
}

bool C_Vistrel::layout_step(int64_t budget_ms) {
    if (additional->mode != mode_view::COLLAGE) {
        if (dir_view.layout().built < images.count()) restart_layout();
        return false;
    }
    bool rows = dir_view.collage_step(images, layout_inputs(), budget_ms);
    if (rows) pb->invalidate();
    return rows;
}

void C_Vistrel::layout_in_background() {
    if (layout_posted_) return;
    if (additional->mode != mode_view::COLLAGE) {
        layout_step();  // the lists are laid out whole, and cheaply
        return;
    }
    layout_step(kFrameSlice);
    if (dir_view.layout().built >= images.count() || dir_view.layout().waiting()) return;
    layout_posted_ = true;
    Weak<C_Vistrel> weak(Ref<C_Vistrel>(this));
    native::call_later(0, [weak] {
        Ref<C_Vistrel> w = weak.lock();
        if (w.is_none()) return;
        w->layout_posted_ = false;
        w->layout_in_background();
    });
}

void C_Vistrel::restart_layout(int64_t budget_ms) {
    dir_view.layout_back_to(0);
    if (additional->mode == mode_view::COLLAGE) {
        layout_step(budget_ms);
        return;
    }
    dir_view.lay_out_list(images, layout_inputs(), additional->mode == mode_view::CAPTIONS,
                          additional->thumb_w, additional->thumb_h);
    pb->invalidate();
}

void C_Vistrel::recheck_step() {
    // A directory not listed yet (an image opened alone, or a listing still running).
    if (!scan_dir.empty() && names_dir != scan_dir) scan_directory(false);
    if (single && dir.empty()) return;
    // An entry that lost its place (a merge inserted it) sends the layout back to it.
    for (int64_t i = 0; i < std::min(dir_view.layout().built, images.count()); ++i) {
        if (images.get(i)->place.width <= 0 && images.get(i)->place.height <= 0) {
            dir_view.layout_back_to(i);
            break;
        }
    }
    if (dir_view.layout().built < images.count()) {
        layout_in_background();
        return;
    }
    if (!scanning) return;
    date_time now = now_date_time();
    bool running = !scanner.is_none() && scanner->is_running();
    if (now - rescan_time > static_cast<double>(dir_view.layout().built) + 200 || running) {
        int64_t before = images.count();
        scan_directory(false);
        if (images.count() != before) layout_in_background();
        rescan_time = now;
    }
}

void C_Vistrel::scroll_to_current() {
    int64_t i = find_entry(cur_file);
    if (i < 0) return;
    rect tile = images.get(i)->place;
    double height = view_height_px();
    rect view{0, dir_view.scroll_y(), view_width_px(), height};
    if (tile.width > 0 && !intersects(tile, view)) {
        // At the bottom of the view, unless it is the first tile or taller than the view.
        bool at_bottom = tile.top() > 0 && tile.height < height;
        dir_view.show_at(at_bottom ? std::max(0.0, tile.top() - (height - tile.height))
                                   : tile.top());
    }
}

void C_Additional_collage::resize_thumbnails(const point& mouse) {
    Ref<C_Vistrel> w = window.lock();
    if (resize_start_w == 0) {
        resize_start_w = thumb_w;
        resize_start_h = thumb_h;
    }
    thumb_w = std::clamp<int64_t>(resize_start_w + w->px(mouse.x - w->press_point.x), 10, 2048);
    thumb_h = std::clamp<int64_t>(resize_start_h + w->px(mouse.y - w->press_point.y), 10, 1600);
    // Stored once, when the right button is released.
    int64_t i = w->find_entry(w->cur_file);
    double height = w->view_height_px();
    rect view{0, 0, w->view_width_px(), height};
    if (i < 0 ||
        !intersects(offset_rect(w->images.get(i)->place, 0, -w->dir_view.scroll_y()), view))
        w->hover_select();
    i = w->find_entry(w->cur_file);
    if (mode == mode_view::THUMB) {
        double offset = i >= 0 ? w->images.get(i)->place.top() - w->dir_view.scroll_y() : 0;
        w->restart_layout(C_Vistrel::kShortSlice);
        if (i >= 0) w->dir_view.show_at(w->images.get(i)->place.top() - offset);
        w->clamp_scroll();
    } else {
        w->dir_view.set_collage_scale(
            w->control_held() ? 1.0
                              : std::max(0.2, std::min(2.0, static_cast<double>(thumb_h) / 192.0)));
        w->restart_layout(C_Vistrel::kShortSlice);
    }
    w->pb->invalidate();
}

}  // namespace quovex
