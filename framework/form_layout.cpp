// Columns, control placement and the persisted window position of a form.

#include <algorithm>

#include "framework/form.h"
#include "native/system.h"
#include "runtime/config.h"

namespace quovex {

namespace {

// Arranges a form's columns and the controls inside them, and keeps the window's size and place
// between runs. Creating a column also makes it current; controls added afterwards take its name,
// and that name alone ties a control to its column. A layout pass places the columns in the client
// area first, then the controls within each column's resulting pixel size. Native geometry is in
// pixels, while window sizes and control bounds are in points, so values are converted at each
// crossing. Restoring a position ends by fitting the window to a monitor's work area and sets the
// flag that saving normally requires.
constexpr int64_t kControlGap = 4;  // pixels between neighbouring controls

// Case-sensitive: "w" does not select the width that "W" selects.
bool has_letter(const Str& flags, char c) {
    return flags.text().find(c) != std::string::npos;
}

}  // namespace

// Does nothing until the native window exists. A parent name that matches no column gives a
// top-level column. The parent pointer points into `columns`, so it must be used before the
// insert, which may move the elements.
void C_Form::create_column(const Str& column_name, layout kind, const St_sizes_col& sizes) {
    if (native_id == 0) return;
    const Column* parent = sizes.parent.empty() ? nullptr : find_column(sizes.parent);
    double size = sizes.size > 0 ? sizes.size : 200;
    // Top and bottom columns start 28 high whatever size is asked for, which then sets only their
    // width: a TOP column of size 50 starts 50 by 28, a LEFT one 50 by 50.
    double height = kind == layout::TOP || kind == layout::BOTTOM ? 28 : size;
    Column column;
    column.native_id = native::create_column(native_id, parent ? parent->native_id : 0, column_name,
                                             size, height, !plain_columns);
    column.name = column_name;
    column.flags = sizes.flag_a;
    column.kind = kind;
    column.parent = parent ? sizes.parent : Str();
    column.second_size_px = static_cast<double>(native::points_to_pixels(sizes.second_size));
    std::vector<layout> order;
    for (const auto& c : columns) order.push_back(c.kind);
    // Inserting by kind keeps `columns` in layout order, whatever order they were created in.
    columns.insert(columns.begin() + column_insert_position(order, kind), column);
    current_column = column_name;
}

// An unknown name leaves the current column as it was.
void C_Form::select_column(const Str& column_name) {
    if (find_column(column_name)) current_column = column_name;
}

void C_Form::set_controls_layout(controls_layout mode) {
    for (auto& c : columns)
        if (c.name == current_column) c.arrangement = mode;
}

controls_layout C_Form::get_controls_layout(const Str& column_name) const {
    const Column* c = find_column(column_name);
    return c ? c->arrangement : controls_layout::CONTROLS_LEFT;
}

// The pointer is good only until the next create_column, which may reallocate `columns`. If names
// repeat, the first in layout order is returned.
const C_Form::Column* C_Form::find_column(const Str& column_name) const {
    for (const auto& c : columns)
        if (c.name == column_name) return &c;
    return nullptr;
}

void C_Form::add_control(const Ref<C_Control>& control) {
    controls.add(control);
    // Records the column current at this moment; a later select_column does not move the control.
    control->column = current_column;
}

Ref<C_Control> C_Form::control_by_name(const Str& control_name) const {
    for (const auto& c : controls)
        if (c->name == control_name) return c;
    return Ref<C_Control>();
}

// Boxes are built one per column in the same order, so places[i] belongs to columns[i].
void C_Form::layout_form() {
    if (native_id == 0) return;
    std::vector<Column_box> boxes;
    for (const auto& c : columns) {
        boxes.push_back({c.kind, native::column_width_px(c.native_id),
                         native::column_height_px(c.native_id), c.hidden, !c.parent.empty()});
    }
    auto places = arrange_columns(boxes, native::points_to_pixels(client_width()),
                                  native::points_to_pixels(client_height()));
    for (size_t i = 0; i < columns.size() && i < places.size(); ++i) {
        const Column& c = columns[i];
        const Column_place& p = places[i];
        // A nested column gets no position from this pass; only its controls are arranged, within
        // the size it already has.
        if (!c.parent.empty()) {
            layout_column(c);
            continue;
        }
        native::set_column_visible(c.native_id, p.visible && !c.hidden);
        if (!p.visible) continue;
        // A dimension the arrangement does not dictate keeps the column's present native size.
        int64_t w = p.apply_width ? p.rect.width : native::column_width_px(c.native_id);
        int64_t h = p.apply_height ? p.rect.height : native::column_height_px(c.native_id);
        // Must come before layout_column, which reads the column's native size back as the area
        // for its controls.
        native::set_column_geometry_px(c.native_id, p.rect.x, p.rect.y, w, h);
        layout_column(c);
    }
}

void C_Form::layout_column(const Column& column) {
    std::vector<Ref<C_Control>> members;
    std::vector<Control_box> boxes;
    for (const auto& control : controls) {
        // Timers and controls with no native counterpart take no space. Hidden controls stay in
        // the list, marked as such for the arrangement.
        if (control->column != column.name || control->is_timer() || control->native_id == 0)
            continue;
        members.push_back(control);
        Control_box box;
        box.width = control->layout_width_px();
        box.height = control->layout_height_px();
        box.fill = control->fill;
        box.hidden = control->hidden;
        box.is_label = control->is_label();
        box.x = native::points_to_pixels(control->bounds.x);
        box.y = native::points_to_pixels(control->bounds.y);
        boxes.push_back(box);
    }
    if (members.empty()) return;
    i_rect area{0, 0, native::column_width_px(column.native_id),
                native::column_height_px(column.native_id)};
    auto rects = arrange_controls(column.arrangement, area, boxes, kControlGap);
    for (size_t i = 0; i < members.size() && i < rects.size(); ++i) {
        const i_rect& r = rects[i];
        native::set_control_geometry_px(members[i]->native_id, r.x, r.y, r.width, r.height);
        // Writes the result back in points, so the next pass starts from these positions.
        members[i]->bounds = {native::pixels_to_points(static_cast<double>(r.x)),
                              native::pixels_to_points(static_cast<double>(r.y)),
                              native::pixels_to_points(static_cast<double>(r.width)),
                              native::pixels_to_points(static_cast<double>(r.height))};
    }
}

// --- position persistence --------------------------------------------------------------------

void C_Form::restore_position(const Str& config_name, const Str& section, const Str& flags) {
    Str f = flags.empty() || has_letter(flags, '*') ? Str("WHLT") : flags;
    auto config = C_Config::open_for_read(config_name, area::USER, section);
    bool linux_system = native::system_name().lower().index_of("linux") >= 0;
    if (has_letter(f, 'W') && has_letter(f, 'H') && config->exists("Width") &&
        config->exists("Height")) {
        // On Linux a stored client size wins over the outer size; save_position writes CWidth and
        // CHeight together, so testing one is enough.
        if (linux_system && config->exists("CHeight")) {
            set_client_size(sizing::FIT_TO_DISPLAY, config->read_real("CWidth"),
                            config->read_real("CHeight"));
        } else {
            resize_to(sizing::FIT_TO_DISPLAY, config->read_real("Width"),
                      config->read_real("Height"));
        }
    } else {
        if (has_letter(f, 'W') && config->exists("Width")) set_width(config->read_real("Width"));
        if (has_letter(f, 'H') && config->exists("Height")) set_height(config->read_real("Height"));
    }
    if (has_letter(f, 'L') && has_letter(f, 'T') && config->exists("Left") &&
        config->exists("Top")) {
        move_to(positioning::KEEP_ON_SCREEN, config->read_real("Left"), config->read_real("Top"));
    } else {
        if (has_letter(f, 'L') && config->exists("Left")) set_left(config->read_real("Left"));
        if (has_letter(f, 'T') && config->exists("Top")) set_top(config->read_real("Top"));
    }
    // Runs last because it corrects the size and place just applied.
    fit_into_work_area();
    // Set even when nothing was stored, so that save_position may write from now on.
    positioned = true;
}

void C_Form::fit_into_work_area() {
    if (native_id == 0 || native::monitor_count() == 0) return;
    std::vector<rect> monitors;
    for (int64_t i = 0; i < native::monitor_count(); ++i) {
        auto m = native::monitor_rect(i);
        monitors.push_back({m.x, m.y, m.width, m.height});
    }
    int64_t chosen =
        std::max<int64_t>(0, monitor_holding({left(), top(), width(), height()}, monitors));
    auto a = native::work_area(chosen);
    if (a.width <= 0 || a.height <= 0) return;
    double w = width(), h = height();
    if (w > a.width || h > a.height) {
        // The frame stays as it is; the client area gives up what does not fit.
        double frame_w = w - client_width(), frame_h = h - client_height();
        w = std::min(w, a.width);
        h = std::min(h, a.height);
        // With a 1400 wide window, a 1384 wide client area and a 1280 wide work area, the frame
        // takes 16 and the client area becomes 1264. The floor of 1 covers a work area smaller
        // than the frame.
        set_client_size(sizing::SIZE_AS_IS, std::max(1.0, w - frame_w), std::max(1.0, h - frame_h));
    }
    // Uses the computed w and h, not sizes read back from the window.
    point at = place_in_area(positioning::KEEP_ON_SCREEN, {left(), top(), w, h},
                             {a.x, a.y, a.width, a.height});
    if (at.x != left() || at.y != top()) native::move_window(native_id, at.x, at.y);
}

void C_Form::save_position(const Str& config_name, const Str& section, const Str& flags) {
    if (native_id == 0 || state() == quovex::state::MINIMIZED) return;
    // "A" lifts these three conditions, but not the minimised check above.
    if (!has_letter(flags, 'A') && (initialising || !positioned || !visible())) return;
    // "A" says when, not what: "A" alone saves every part, as empty flags do.
    std::string parts = flags.text();
    // "AWH" becomes "WH".
    std::erase(parts, 'A');
    Str f = parts.empty() || has_letter(flags, '*') ? Str("WHLT") : Str(parts);
    auto config = C_Config::open_for_write(config_name, area::USER, section);
    // Size and place are each written only as a pair: "WL" stores nothing.
    if (has_letter(f, 'W') && has_letter(f, 'H')) {
        config->write_real("Width", width());
        config->write_real("Height", height());
        if (native::system_name().lower().index_of("linux") >= 0) {
            config->write_real("CWidth", client_width());
            config->write_real("CHeight", client_height());
        }
    }
    if (has_letter(f, 'L') && has_letter(f, 'T')) {
        config->write_real("Left", left());
        config->write_real("Top", top());
    }
}

}  // namespace quovex
