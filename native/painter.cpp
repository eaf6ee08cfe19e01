#include "native/painter.h"

#include <QBrush>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <numbers>
#include "native/image_io.h"

#include "native/handle_table.h"
#include "native/painter_device.h"
#include "native/qt_bridge.h"

namespace quovex::native {

namespace {

// The rasteriser works in fixed point; far-off coordinates are pulled in to where a shape
// still covers the whole surface.
constexpr int64_t kCoordLimit = int64_t{1} << 23;
int c(int64_t v) {
    return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

QPoint to_q(Pixel_point p) {
    return {c(p.x), c(p.y)};
}
QRect to_q(const Pixel_rect& r) {
    int l = c(std::min(r.left, r.right)), t = c(std::min(r.top, r.bottom));
    int rr = c(std::max(r.left, r.right)), b = c(std::max(r.top, r.bottom));
    return {l, t, rr - l, b - t};
}

Qt::BrushStyle qt_brush_style(brush_pattern p) {
    switch (p) {
        case brush_pattern::CLEAR: return Qt::NoBrush;
        case brush_pattern::HORIZONTAL: return Qt::HorPattern;
        case brush_pattern::VERTICAL: return Qt::VerPattern;
        case brush_pattern::DIAGONAL: return Qt::FDiagPattern;
        case brush_pattern::BDIAGONAL: return Qt::BDiagPattern;
        case brush_pattern::CROSS: return Qt::CrossPattern;
        case brush_pattern::DIAGONAL_CROSS: return Qt::DiagCrossPattern;
        default: return Qt::SolidPattern;
    }
}

struct Font_key {
    Str name;
    int64_t pixels = -1;
    int64_t style = 0;
    bool operator==(const Font_key&) const = default;
};

struct Painter {
    QImage image;
    QPainter painter;
    QColor text_color{Qt::black};
    int pen_width = 1;
    bool pen_clear = false;
    Font_key font;
};

Handle_table<Painter>& painters() {
    static Handle_table<Painter> table;
    return table;
}

Painter* find(int64_t handle) {
    return painters().get(handle);
}

// Puts the world transform aside for work done in device coordinates.
class Device_coordinates {
public:
    explicit Device_coordinates(QPainter& p) : p_(p), saved_(p.worldTransform()) {
        p_.resetTransform();
    }
    ~Device_coordinates() { p_.setWorldTransform(saved_); }
    Device_coordinates(const Device_coordinates&) = delete;
    Device_coordinates& operator=(const Device_coordinates&) = delete;

private:
    QPainter& p_;
    QTransform saved_;
};

// Draws an image in copy mode, restoring blending and smoothing afterwards.
class Copy_mode {
public:
    Copy_mode(QPainter& p, bool smooth)
        : p_(p), smooth_(p.testRenderHint(QPainter::SmoothPixmapTransform)) {
        p_.setCompositionMode(QPainter::CompositionMode_Source);
        p_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }
    ~Copy_mode() {
        p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p_.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    }
    Copy_mode(const Copy_mode&) = delete;
    Copy_mode& operator=(const Copy_mode&) = delete;

private:
    QPainter& p_;
    bool smooth_;
};

// Outlines are filled bands inside the shape's edge rather than strokes centred on it, so a
// pen never paints outside the rectangle the caller named.
void fill_outline(Painter& p, const QPainterPath& outer, const QPainterPath& inner) {
    QPainterPath band = outer;
    band.setFillRule(Qt::OddEvenFill);
    band.addPath(inner);
    p.painter.fillPath(band, p.painter.pen().color());
}

// Wraps read-only rows for drawing; Qt does not copy them.
QImage wrap(const Pixel_rows& rows) {
    if (!rows.bits || rows.width <= 0 || rows.height <= 0 || rows.stride < rows.width * 4 ||
        rows.width > kCoordLimit || rows.height > kCoordLimit)
        return {};
    return bgra_view(rows.bits, rows.width, rows.height, rows.stride);
}

// Qt's arcs run on the ellipse's parameter; the ray through a point meets the ellipse at
// the parameter angle atan2(a·dy, b·dx) for half axes a (across) and b (down).
double parameter_angle(const QRectF& box, Pixel_point p) {
    QPointF centre = box.center();
    double dx = static_cast<double>(p.x) - centre.x();
    double dy = centre.y() - static_cast<double>(p.y);  // upwards, as Qt counts angles
    double a = box.width() / 2, b = box.height() / 2;
    if (dx == 0 && dy == 0) return 0;
    return std::atan2(a * dy, b * dx) * 180 / std::numbers::pi;
}

// Starts painting `device` with the state every painter starts from.
int64_t open_painter(std::unique_ptr<Painter> p, QPaintDevice* device) {
    if (!p->painter.begin(device)) return 0;
    p->painter.setRenderHint(QPainter::Antialiasing, false);
    p->painter.setRenderHint(QPainter::TextAntialiasing, true);
    p->painter.setBackgroundMode(Qt::TransparentMode);
    p->painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p->painter.setBrush(Qt::white);
    return painters().add_low(p.release());
}

}  // namespace

int64_t painter_for_image(uint8_t* bgra, int64_t width, int64_t height, int64_t stride) {
    if (!bgra || width <= 0 || height <= 0 || stride < width * 4 || width > kCoordLimit ||
        height > kCoordLimit)
        return 0;
    auto p = std::make_unique<Painter>();
    p->image = bgra_view(bgra, width, height, stride);
    QPaintDevice* device = &p->image;
    return open_painter(std::move(p), device);
}

int64_t painter_for_device(QPaintDevice* device) {
    if (!device) return 0;
    return open_painter(std::make_unique<Painter>(), device);
}

void end_painter(int64_t painter) {
    Painter* p = find(painter);
    if (!p) return;
    painters().remove(painter);
    p->painter.end();
    delete p;
}

bool painter_exists(int64_t painter) {
    return find(painter) != nullptr;
}

void set_pen(int64_t painter, int64_t color, int64_t width, bool clear) {
    Painter* p = find(painter);
    if (!p) return;
    p->text_color = color_of(color);
    p->pen_width = static_cast<int>(std::clamp<int64_t>(width, 1, 10000));
    p->pen_clear = clear;
    if (clear) {
        p->painter.setPen(Qt::NoPen);
    } else if (p->pen_width == 1) {
        // A square cap puts the last point of a one-pixel line on the surface too.
        p->painter.setPen(QPen(p->text_color, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    } else {
        p->painter.setPen(
            QPen(p->text_color, p->pen_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

void set_brush(int64_t painter, int64_t color, brush_pattern pattern) {
    Painter* p = find(painter);
    if (!p) return;
    p->painter.setBrush(QBrush(color_of(color), qt_brush_style(pattern)));
}

void set_font(int64_t painter, const Str& name, int64_t pixels, int64_t style) {
    Painter* p = find(painter);
    if (!p) return;
    Font_key key{name, std::clamp<int64_t>(pixels, 1, 100000), style};
    if (key == p->font) return;
    p->font = key;
    QFont f(to_qt(name));
    f.setPixelSize(static_cast<int>(key.pixels));
    f.setBold(style & kFontBold);
    f.setItalic(style & kFontItalic);
    f.setUnderline(style & kFontUnderline);
    f.setStrikeOut(style & kFontStrike);
    p->painter.setFont(f);
}

void set_clip(int64_t painter, const Pixel_rect& r) {
    Painter* p = find(painter);
    if (!p) return;
    Device_coordinates device(p->painter);
    p->painter.setClipRect(to_q(r));
}

void clear_clip(int64_t painter) {
    if (Painter* p = find(painter)) p->painter.setClipping(false);
}

void set_transform(int64_t painter, const Pixel_transform& t) {
    Painter* p = find(painter);
    if (!p) return;
    QTransform qt(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
    if (!qt.isInvertible()) qt = QTransform();  // a collapsed transform would paint nowhere anyway
    if (p->painter.worldTransform() != qt) p->painter.setWorldTransform(qt);
}

void clear_surface(int64_t painter, int64_t color) {
    Painter* p = find(painter);
    if (!p) return;
    Device_coordinates device(p->painter);
    bool clipping = p->painter.hasClipping();
    QRegion clip = p->painter.clipRegion();
    p->painter.setClipping(false);
    // A painter on a device other than rows (a printer page) has no image of its own.
    QPaintDevice* surface = p->painter.device();
    p->painter.fillRect(
        surface ? QRect(0, 0, surface->width(), surface->height()) : p->image.rect(),
        color_of(color));
    if (clipping) p->painter.setClipRegion(clip);
}

void fill_rect(int64_t painter, const Pixel_rect& r, int64_t color) {
    if (Painter* p = find(painter)) p->painter.fillRect(to_q(r), color_of(color));
}

void draw_rectangle(int64_t painter, const Pixel_rect& r) {
    Painter* p = find(painter);
    if (!p) return;
    QRect box = to_q(r);
    if (box.isEmpty()) return;
    if (p->painter.brush().style() != Qt::NoBrush) p->painter.fillRect(box, p->painter.brush());
    if (p->pen_clear) return;
    // The band inside the edge as four plain fills: the same pixels as filling the band as a
    // path, at a fraction of the cost (a path is rasterised over the whole box, and the
    // frames of a screen of tiles took longer than the tiles).
    QColor color = p->painter.pen().color();
    int pw = static_cast<int>(p->pen_width);
    QRect hole = box.adjusted(pw, pw, -pw, -pw);
    if (hole.isEmpty()) {
        p->painter.fillRect(box, color);
        return;
    }
    p->painter.fillRect(QRect(box.left(), box.top(), box.width(), pw), color);
    p->painter.fillRect(
        QRect(box.left(), hole.bottom() + 1, box.width(), box.bottom() - hole.bottom()), color);
    p->painter.fillRect(QRect(box.left(), hole.top(), pw, hole.height()), color);
    p->painter.fillRect(
        QRect(hole.right() + 1, hole.top(), box.right() - hole.right(), hole.height()), color);
}

void draw_line(int64_t painter, Pixel_point from, Pixel_point to) {
    Painter* p = find(painter);
    if (p && !p->pen_clear) p->painter.drawLine(to_q(from), to_q(to));
}

void draw_ellipse(int64_t painter, const Pixel_rect& r) {
    Painter* p = find(painter);
    if (!p) return;
    QRect box = to_q(r);
    if (box.isEmpty()) return;
    QPainterPath outer;
    outer.addEllipse(QRectF(box));
    if (p->painter.brush().style() != Qt::NoBrush) p->painter.fillPath(outer, p->painter.brush());
    if (p->pen_clear) return;
    QPainterPath inner;
    QRect hole = box.adjusted(p->pen_width, p->pen_width, -p->pen_width, -p->pen_width);
    if (!hole.isEmpty()) inner.addEllipse(QRectF(hole));
    fill_outline(*p, outer, inner);
}

void draw_arc(int64_t painter, const Pixel_rect& r, Pixel_point start, Pixel_point end, bool pie) {
    Painter* p = find(painter);
    if (!p) return;
    QRectF box(to_q(r));
    if (box.isEmpty()) return;
    double from = parameter_angle(box, start);
    double span = parameter_angle(box, end) - from;
    while (span <= 0) span += 360;
    QPainterPath path;
    if (pie) {
        path.moveTo(box.center());
        path.arcTo(box, from, span);
        path.closeSubpath();
        p->painter.drawPath(path);
    } else {
        path.arcMoveTo(box, from);
        path.arcTo(box, from, span);
        p->painter.strokePath(path, p->painter.pen());
    }
}

void draw_polygon(int64_t painter, const std::vector<Pixel_point>& points, bool closed) {
    Painter* p = find(painter);
    if (!p || points.size() < 2) return;
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (Pixel_point pt : points) polygon << to_q(pt);
    if (closed)
        p->painter.drawPolygon(polygon, Qt::OddEvenFill);
    else if (!p->pen_clear)
        p->painter.drawPolyline(polygon);
}

void draw_text(int64_t painter, Pixel_point at, const Str& text) {
    Painter* p = find(painter);
    if (!p || text.empty()) return;
    QPen pen = p->painter.pen();
    p->painter.setPen(p->text_color);
    QPoint origin = to_q(at);
    p->painter.drawText(QPoint(origin.x(), origin.y() + p->painter.fontMetrics().ascent()),
                        to_qt(text));
    p->painter.setPen(pen);
}

Pixel_size measure_text(int64_t painter, const Str& text) {
    Painter* p = find(painter);
    if (!p || text.empty()) return {};
    QFontMetrics metrics = p->painter.fontMetrics();
    return {metrics.horizontalAdvance(to_qt(text)), metrics.height()};
}

void draw_image(int64_t painter, const Pixel_rows& source, const Pixel_rect& from, Pixel_point to) {
    Painter* p = find(painter);
    if (!p) return;
    QImage image = wrap(source);
    QRect part = to_q(from) & image.rect();
    if (part.isEmpty()) return;
    // Keep the offset of a source part that started outside the image.
    QPoint at = to_q(to) + (part.topLeft() - to_q(from).topLeft());
    Copy_mode copy(p->painter, false);
    p->painter.drawImage(at, image, part);
}

void draw_image_scaled(int64_t painter, const Pixel_rows& source, const Pixel_rect& from,
                       const Pixel_rect& to, bool smooth) {
    Painter* p = find(painter);
    if (!p) return;
    QImage image = wrap(source);
    QRect part = to_q(from) & image.rect();
    QRect target = to_q(to);
    if (part.isEmpty() || target.isEmpty()) return;
    Copy_mode copy(p->painter, smooth);
    p->painter.drawImage(target, image, part);
}

// Qt has no caption, menu or desktop roles; each system colour takes the palette role that
// paints the same kind of thing in Qt's own widgets:
//   captions         active: Highlight / HighlightedText; inactive: Mid / disabled WindowText
//   caption gradient Highlight (both gradients follow the active caption)
//   borders          Window (active and inactive groups)
//   buttons          Button, ButtonText, Light (highlight), Dark (shadow)
//   desktop, frame   Shadow
//   grey text        disabled Text
//   help             ToolTipBase, ToolTipText
//   menus            Window, WindowText, Highlight
//   scroll bar       Midlight
//   window           Base, Text (the white of edits and lists)
//   highlight        Highlight, HighlightedText
int64_t system_color_rgb(int index) {
    struct Role {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    constexpr auto A = QPalette::Active, I = QPalette::Inactive, D = QPalette::Disabled;
    static const Role roles[] = {
        {A, QPalette::Highlight},        // ACTIVE_CAPTION
        {A, QPalette::Highlight},        // ACTIVE_GRADIENT
        {A, QPalette::Highlight},        // INACTIVE_GRADIENT
        {A, QPalette::Window},           // ACTIVE_BORDER
        {A, QPalette::HighlightedText},  // ACTIVE_TEXT
        {A, QPalette::Button},           // BUTTON
        {A, QPalette::ButtonText},       // BUTTON_TEXT
        {A, QPalette::Light},            // BUTTON_HIGHLIGHT
        {A, QPalette::Dark},             // BUTTON_SHADOW
        {A, QPalette::Shadow},           // DESKTOP
        {D, QPalette::Text},             // GRAY_TEXT
        {A, QPalette::ToolTipBase},      // HELP
        {A, QPalette::ToolTipText},      // HELP_TEXT
        {A, QPalette::Mid},              // INACTIVE_CAPTION
        {I, QPalette::Window},           // INACTIVE_BORDER
        {D, QPalette::WindowText},       // INACTIVE_TEXT
        {A, QPalette::Window},           // MENU
        {A, QPalette::WindowText},       // MENU_TEXT
        {A, QPalette::Highlight},        // MENU_HIGHLIGHT
        {A, QPalette::Midlight},         // SCROLLBAR
        {A, QPalette::Base},             // WINDOW
        {A, QPalette::Text},             // WINDOW_TEXT
        {A, QPalette::Shadow},           // WINDOW_FRAME
        {A, QPalette::Highlight},        // HIGHLIGHT
        {A, QPalette::HighlightedText},  // HIGHLIGHT_TEXT
    };
    constexpr int count = static_cast<int>(std::size(roles));
    const Role& r = roles[index >= 0 && index < count ? index : 0];
    QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::palette()
                           : QPalette(Qt::lightGray);
    QColor color = palette.color(r.group, r.role);
    return int64_t{0xFF000000} | (int64_t{color.blue()} << 16) | (int64_t{color.green()} << 8) |
           color.red();
}

bool load_icon_file(const Str& path, int64_t max_pixels, std::vector<uint8_t>& bgra, int64_t& width,
                    int64_t& height) {
    if (path.empty()) return false;
    QFile file(to_qt(path));
    // Icon files are small; a huge one is not worth reading to find out.
    constexpr qint64 kMaxIconFile = 64 << 20;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconFile) return false;
    QByteArray bytes = file.readAll();
    // Icons only: a file of another image format is not an icon even if Qt could read it.
    std::vector<uint8_t> pixels;
    int64_t w = 0, h = 0;
    if (!decode_with_platform(reinterpret_cast<const uint8_t*>(bytes.constData()),
                              static_cast<size_t>(bytes.size()), "ico", max_pixels, pixels, w, h))
        return false;  // the caller's buffers stay as they were
    bgra = std::move(pixels);
    width = w;
    height = h;
    return true;
}

}  // namespace quovex::native
