/*
 * Draws into small in-memory images through the painter functions and reads the pixels back,
 * comparing them with exact colours or with the box of changed pixels. A Surface owns the pixels
 * and the painter handle. Tests set pen, brush, font, clip or transform on that handle first,
 * because a drawing call uses the state in force when it runs. Colours go in with red in the
 * lowest byte but are read back with blue there. The last tests need no painter: they check system
 * colours and the reading of icon files.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "native/painter.h"
#include "support/temp_dir.h"

namespace quovex::native {
namespace {

// Pen and brush colours are 0xAABBGGRR, whereas Surface::at gives 0xAARRGGBB. kRed, 0xFF0000FF,
// therefore reads back as 0xFFFF0000, and a pixel that reads 0xFF0000FF is blue. Black and white
// are the same in both orders.
constexpr int64_t kBlack = 0xFF000000;
constexpr int64_t kWhite = 0xFFFFFFFF;
constexpr int64_t kRed = 0xFF0000FF;
constexpr int64_t kBlue = 0xFFFF0000;

// A small 32-bit image in the program's layout, with a painter open on it.
class Surface {
public:
    // The painter is opened in the body, once pixels_ has its final size. It draws straight into
    // that buffer, so pixels_ must not be resized or reassigned while the painter is open. Rows
    // are packed: the stride is w * 4 bytes with no padding.
    Surface(int64_t w, int64_t h, uint32_t fill = 0xFFFFFFFF)
        : width_(w), height_(h), pixels_(static_cast<size_t>(w * h), fill) {
        painter_ = painter_for_image(bytes(), w, h, w * 4);
    }
    // The body runs before the members are destroyed, so the painter ends while its pixels still
    // exist.
    ~Surface() { end_painter(painter_); }
    // A copy would hold the same handle, which draws into the first object's pixels, and would end
    // it a second time.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int64_t painter() const { return painter_; }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels_.data()); }
    // Refers to the surface's own pixels without copying them, so the result must not outlive the
    // surface.
    Pixel_rows rows() { return {bytes(), width_, height_, width_ * 4}; }
    // As 0xAARRGGBB words, which is how the B, G, R, A bytes read on little-endian.
    uint32_t at(int64_t x, int64_t y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    // Neither coordinate is checked. An x equal to the width lands on the first pixel of the next
    // row.
    void set(int64_t x, int64_t y, uint32_t v) { pixels_[static_cast<size_t>(y * width_ + x)] = v; }

    // The bounding box of pixels that differ from `background`; empty when none do.
    Pixel_rect changed(uint32_t background = 0xFFFFFFFF) const {
        // Starts inside out, with left and top at their maximum and right and bottom at 0, so the
        // first differing pixel sets all four edges. Right and bottom are exclusive: a single
        // pixel at (8, 2) gives {8, 2, 9, 3}.
        Pixel_rect box{width_, height_, 0, 0};
        for (int64_t y = 0; y < height_; ++y)
            for (int64_t x = 0; x < width_; ++x)
                if (at(x, y) != background) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        // With no differing pixel right is still 0, and the inverted box is swapped for a zero one
        // that tests can compare with {}.
        return box.right > box.left ? box : Pixel_rect{};
    }

private:
    int64_t width_, height_;
    std::vector<uint32_t> pixels_;
    int64_t painter_ = 0;
};

// Compares edge by edge so that a failure names the edge that is off. The checks don't stop the
// calling test.
void expect_rect(const Pixel_rect& got, const Pixel_rect& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

// A handle of 0 means no painter. Null bytes, a zero width and a stride of 3 bytes for a 4-byte
// pixel are each refused this way.
TEST(PainterHandles, RowsThatCannotBePaintedGiveNoPainter) {
    uint32_t pixel = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(&pixel);
    EXPECT_EQ(painter_for_image(nullptr, 1, 1, 4), 0);
    EXPECT_EQ(painter_for_image(bytes, 0, 1, 4), 0);
    EXPECT_EQ(painter_for_image(bytes, 1, 1, 3), 0);  // stride shorter than a row
    // Every operation on no painter does nothing.
    draw_rectangle(0, {0, 0, 1, 1});
    draw_text(0, {}, "x");
    clear_surface(0, kRed);
    end_painter(0);
    EXPECT_EQ(measure_text(0, "x").width, 0);
    // Still the initial value, so none of the calls above wrote to the pixel.
    EXPECT_EQ(pixel, 0u);
}

// The Surface destructor ends the same handle again, so this test also relies on end_painter
// accepting a handle that is already gone.
TEST(PainterHandles, EndedPaintersAreGone) {
    Surface s(2, 2);
    int64_t p = s.painter();
    ASSERT_NE(p, 0);
    EXPECT_TRUE(painter_exists(p));
    end_painter(p);
    EXPECT_FALSE(painter_exists(p));
}

// Right and bottom are exclusive: {2, 3, 7, 9} covers columns 2 to 6 and rows 3 to 8, outline
// included. That makes (6, 8) the last corner of the outline.
TEST(PainterShapes, RectangleCoversExactlyItsPixels) {
    Surface s(12, 12);
    set_pen(s.painter(), kBlack, 1, false);
    set_brush(s.painter(), kRed, brush_pattern::SOLID);
    draw_rectangle(s.painter(), {2, 3, 7, 9});
    expect_rect(s.changed(), {2, 3, 7, 9});
    EXPECT_EQ(s.at(2, 3), 0xFF000000u);  // outline in the pen colour
    EXPECT_EQ(s.at(6, 8), 0xFF000000u);
    EXPECT_EQ(s.at(3, 4), 0xFFFF0000u);  // inside in the brush colour (red)
    EXPECT_EQ(s.at(5, 7), 0xFFFF0000u);
}

// A pen of width 2 grows inwards from the edge. On {1, 1, 9, 9} it takes columns and rows 1 and 2,
// so (2, 2) is still outline and (3, 3) is the first filled pixel.
TEST(PainterShapes, WidePenStaysInside) {
    Surface s(12, 12);
    set_pen(s.painter(), kBlack, 2, false);
    set_brush(s.painter(), kRed, brush_pattern::SOLID);
    draw_rectangle(s.painter(), {1, 1, 9, 9});
    expect_rect(s.changed(), {1, 1, 9, 9});
    EXPECT_EQ(s.at(2, 2), 0xFF000000u);
    EXPECT_EQ(s.at(3, 3), 0xFFFF0000u);
}

// Without an outline the fill extends to the edge, so the painted size doesn't depend on the pen
// being clear. The corner (2, 3), black in the outlined case, is blue here.
TEST(PainterShapes, ClearPenFillsTheSameRectangle) {
    Surface s(12, 12);
    set_pen(s.painter(), kBlack, 1, true);
    set_brush(s.painter(), kBlue, brush_pattern::SOLID);
    draw_rectangle(s.painter(), {2, 3, 7, 9});
    expect_rect(s.changed(), {2, 3, 7, 9});
    EXPECT_EQ(s.at(2, 3), 0xFF0000FFu);
}

TEST(PainterShapes, ClearBrushOnlyOutlines) {
    Surface s(12, 12);
    set_pen(s.painter(), kBlack, 1, false);
    set_brush(s.painter(), kRed, brush_pattern::CLEAR);
    draw_rectangle(s.painter(), {2, 2, 8, 8});
    expect_rect(s.changed(), {2, 2, 8, 8});
    EXPECT_EQ(s.at(4, 4), 0xFFFFFFFFu);
}

// Samples one column across the lines. Some of its 16 rows must be black and some not, which
// leaves the spacing of the hatch open.
TEST(PainterShapes, HatchedBrushLeavesGaps) {
    Surface s(16, 16);
    set_pen(s.painter(), kBlack, 1, true);
    set_brush(s.painter(), kBlack, brush_pattern::HORIZONTAL);
    draw_rectangle(s.painter(), {0, 0, 16, 16});
    int painted = 0;
    for (int y = 0; y < 16; ++y) painted += s.at(8, y) == 0xFF000000u;
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, 16);
}

// The end point is painted too: from x = 1 to x = 8 makes eight pixels, hence an exclusive right
// edge of 9.
TEST(PainterShapes, LinePaintsBothEnds) {
    Surface s(12, 5);
    set_pen(s.painter(), kBlack, 1, false);
    draw_line(s.painter(), {1, 2}, {8, 2});
    expect_rect(s.changed(), {1, 2, 9, 3});
}

TEST(PainterShapes, ClearPenDrawsNoLine) {
    Surface s(12, 5);
    set_pen(s.painter(), kBlack, 1, true);
    draw_line(s.painter(), {1, 2}, {8, 2});
    expect_rect(s.changed(), {});
}

// The curve must touch all four sides of the box, which is 12 wide and 9 high, yet leave its
// corners white.
TEST(PainterShapes, EllipseStaysInItsRectangle) {
    Surface s(20, 20);
    set_pen(s.painter(), kBlack, 1, false);
    set_brush(s.painter(), kRed, brush_pattern::SOLID);
    draw_ellipse(s.painter(), {3, 4, 15, 13});
    expect_rect(s.changed(), {3, 4, 15, 13});
    EXPECT_EQ(s.at(9, 8), 0xFFFF0000u);  // centre filled
    EXPECT_EQ(s.at(3, 4), 0xFFFFFFFFu);  // corners stay
    EXPECT_EQ(s.at(14, 12), 0xFFFFFFFFu);
}

// The centre is (20, 20), and the two points only give directions: (120, 20) lies to the right and
// (20, -80) above, since y grows downwards. Running clockwise instead would fill the other three
// quarters.
TEST(PainterShapes, PieRunsCounterClockwiseFromStartToEnd) {
    Surface s(41, 41);
    set_pen(s.painter(), kBlack, 1, true);
    set_brush(s.painter(), kRed, brush_pattern::SOLID);
    // From the ray to the right to the ray upwards: the upper right quarter.
    draw_arc(s.painter(), {0, 0, 40, 40}, {120, 20}, {20, -80}, true);
    EXPECT_EQ(s.at(30, 10), 0xFFFF0000u);
    EXPECT_EQ(s.at(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(s.at(30, 30), 0xFFFFFFFFu);
    EXPECT_EQ(s.at(10, 30), 0xFFFFFFFFu);
}

// The same two rays with the last argument false give a bare curve. The limits 19 and 22 leave a
// little room around the centre lines at 20 for the width of the stroke.
TEST(PainterShapes, ArcStrokesOnlyItsPart) {
    Surface s(41, 41);
    set_pen(s.painter(), kBlack, 1, false);
    draw_arc(s.painter(), {0, 0, 40, 40}, {120, 20}, {20, -80}, false);
    Pixel_rect box = s.changed();
    EXPECT_GE(box.left, 19);
    EXPECT_LE(box.bottom, 22);
    EXPECT_GT(box.right, box.left);
}

// The last argument closes and fills the shape. The point (12, 6) lies inside the triangle that
// the three polyline points would form, so it would turn red if the brush were used.
TEST(PainterShapes, PolygonFillsAndPolylineDoesNot) {
    Surface s(20, 20);
    set_pen(s.painter(), kBlack, 1, false);
    set_brush(s.painter(), kRed, brush_pattern::SOLID);
    draw_polygon(s.painter(), {{2, 2}, {16, 2}, {16, 16}, {2, 16}}, true);
    EXPECT_EQ(s.at(9, 9), 0xFFFF0000u);
    Surface t(20, 20);
    set_pen(t.painter(), kBlack, 1, false);
    set_brush(t.painter(), kRed, brush_pattern::SOLID);
    draw_polygon(t.painter(), {{2, 2}, {16, 2}, {16, 16}}, false);
    EXPECT_EQ(t.at(9, 2), 0xFF000000u);
    EXPECT_EQ(t.at(12, 6), 0xFFFFFFFFu);
    draw_polygon(t.painter(), {{5, 5}}, false);  // one point is no line
}

// The measured size is laid out from the same origin as the text, so no painted pixel may fall
// outside {10, 5} plus that size. The ASSERT first makes sure that something was painted.
TEST(PainterText, TextLiesWithinItsMeasuredBox) {
    Surface s(200, 60);
    set_pen(s.painter(), kBlack, 1, false);
    set_font(s.painter(), "Arial", 16, 0);
    draw_text(s.painter(), {10, 5}, "Hello");
    Pixel_size size = measure_text(s.painter(), "Hello");
    EXPECT_GT(size.width, 10);
    EXPECT_GT(size.height, 10);
    Pixel_rect box = s.changed();
    ASSERT_GT(box.right, box.left);
    EXPECT_GE(box.left, 10);
    EXPECT_GE(box.top, 5);
    EXPECT_LE(box.right, 10 + size.width);
    EXPECT_LE(box.bottom, 5 + size.height);
}

// Size and weight are varied separately, so each comparison changes a single property.
TEST(PainterText, StyleAndSizeChangeTheMeasure) {
    Surface s(10, 10);
    set_font(s.painter(), "Arial", 13, 0);
    Pixel_size plain = measure_text(s.painter(), "Wide text");
    set_font(s.painter(), "Arial", 27, 0);
    Pixel_size big = measure_text(s.painter(), "Wide text");
    set_font(s.painter(), "Arial", 13, kFontBold);
    Pixel_size bold = measure_text(s.painter(), "Wide text");
    set_font(s.painter(), "Arial", 27, kFontBold);
    Pixel_size big_bold = measure_text(s.painter(), "Wide text");
    EXPECT_GT(big.width, plain.width);
    EXPECT_GT(big.height, plain.height);
    EXPECT_GT(bold.width, plain.width);
    EXPECT_GT(big_bold.width, big.width);
    // 13 and 27 pixels, hinted: about twice as wide.
    EXPECT_GT(big.width, plain.width * 19 / 10);
    EXPECT_LT(big.width, plain.width * 22 / 10);
    EXPECT_EQ(measure_text(s.painter(), "").width, 0);
}

// A clear pen suppresses lines and outlines but not text. A blank surface would give a right edge
// of 0.
TEST(PainterText, ClearPenStillWritesText) {
    Surface s(100, 30);
    set_pen(s.painter(), kBlack, 1, true);
    set_font(s.painter(), "Arial", 13, 0);
    draw_text(s.painter(), {2, 2}, "Text");
    EXPECT_GT(s.changed().right, 0);
}

// The transform moves shapes 4 to the right, so the rectangle {-4, 0, 16, 20} covers the whole
// surface. The clip is set after the transform and must not move with it; if it did, the painted
// box would be {9, 5, 14, 10}.
TEST(PainterClip, ClipIsInDeviceCoordinates) {
    Surface s(20, 20);
    set_pen(s.painter(), kBlack, 1, true);
    set_brush(s.painter(), kRed, brush_pattern::SOLID);
    set_transform(s.painter(), {1, 0, 0, 1, 4, 0});
    set_clip(s.painter(), {5, 5, 10, 10});
    draw_rectangle(s.painter(), {-4, 0, 16, 20});
    expect_rect(s.changed(), {5, 5, 10, 10});
    clear_clip(s.painter());
    set_transform(s.painter(), {});
    draw_rectangle(s.painter(), {0, 0, 1, 1});
    // This pixel lies outside the former clip, so it shows that clear_clip lifted it.
    EXPECT_EQ(s.at(0, 0), 0xFFFF0000u);
}

TEST(PainterClip, ClearIgnoresClipAndTransform) {
    Surface s(6, 6);
    set_clip(s.painter(), {1, 1, 2, 2});
    set_transform(s.painter(), {2, 0, 0, 2, 3, 3});
    clear_surface(s.painter(), kRed);
    // Measured against red, the cleared colour, so an empty box means that all 36 pixels were
    // cleared.
    expect_rect(s.changed(0xFFFF0000u), {});
    // The clip is still in force afterwards.
    set_pen(s.painter(), kBlack, 1, true);
    set_brush(s.painter(), kBlue, brush_pattern::SOLID);
    set_transform(s.painter(), {});
    draw_rectangle(s.painter(), {0, 0, 6, 6});
    expect_rect(s.changed(0xFFFF0000u), {1, 1, 2, 2});
}

// The last two numbers of the transform are the x and y offsets: {0, 0, 2, 2} moved by (3, 4)
// becomes {3, 4, 5, 6}.
TEST(PainterTransform, TranslationMovesShapes) {
    Surface s(12, 12);
    set_pen(s.painter(), kBlack, 1, true);
    set_brush(s.painter(), kRed, brush_pattern::SOLID);
    set_transform(s.painter(), {1, 0, 0, 1, 3, 4});
    draw_rectangle(s.painter(), {0, 0, 2, 2});
    expect_rect(s.changed(), {3, 4, 5, 6});
}

// Low and zero alphas carry colour bits that blending or premultiplying would alter, 0x00123456
// for one. Equal values therefore prove a plain copy, alpha included. Value 4 goes from (1, 1) in
// the source to (3, 2) in the target.
TEST(PainterImages, DrawImageCopiesBytesExactly) {
    Surface src(3, 2, 0);
    const uint32_t values[] = {0x80FF6400, 0x00123456, 0xFF010203,
                               0x7F7F7F7F, 0x01FFFFFF, 0xC0402010};
    for (int i = 0; i < 6; ++i) src.set(i % 3, i / 3, values[i]);
    Surface dst(6, 5);
    draw_image(dst.painter(), src.rows(), {0, 0, 3, 2}, {2, 1});
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dst.at(2 + i % 3, 1 + i / 3), values[i]) << i;
    expect_rect(dst.changed(), {2, 1, 5, 3});
}

TEST(PainterImages, DrawImagePartAndOutside) {
    Surface src(4, 4, 0xFF112233);
    src.set(2, 2, 0xFFABCDEF);
    Surface dst(4, 4);
    draw_image(dst.painter(), src.rows(), {2, 2, 3, 3}, {0, 0});
    EXPECT_EQ(dst.at(0, 0), 0xFFABCDEFu);
    expect_rect(dst.changed(), {0, 0, 1, 1});
    // A part beginning outside the source keeps its place.
    Surface d2(4, 4);
    // Of this 2 by 2 part only the lower right pixel, (0, 0) in the source, exists. It lands at
    // (1, 1), not pulled up to (0, 0), and the pixels with no source stay white.
    draw_image(d2.painter(), src.rows(), {-1, -1, 1, 1}, {0, 0});
    expect_rect(d2.changed(), {1, 1, 2, 2});
}

// Each source pixel becomes a 2 by 2 block, with the change between columns 1 and 2. Smooth
// scaling would mix the two colours there. The values are written as raw pixels, so the first is
// blue.
TEST(PainterImages, NearestScalingRepeatsPixels) {
    Surface src(2, 1, 0);
    src.set(0, 0, 0xFF0000FF);
    src.set(1, 0, 0xFFFF0000);
    Surface dst(4, 2);
    draw_image_scaled(dst.painter(), src.rows(), {0, 0, 2, 1}, {0, 0, 4, 2}, false);
    EXPECT_EQ(dst.at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dst.at(1, 1), 0xFF0000FFu);
    EXPECT_EQ(dst.at(2, 0), 0xFFFF0000u);
    EXPECT_EQ(dst.at(3, 1), 0xFFFF0000u);
}

// The range includes -1, and indexes outside the table fall back to colour 0 instead of failing.
TEST(PainterSystemColors, EveryColourIsOpaque) {
    for (int i = -1; i <= 25; ++i) EXPECT_EQ(system_color_rgb(i) >> 24, 0xFF) << i;
    EXPECT_EQ(system_color_rgb(99), system_color_rgb(0));
    EXPECT_EQ(system_color_rgb(-1), system_color_rgb(0));
}

TEST(PainterIcons, LoadsAnIconFile) {
    test_support::Temp_dir dir;
    // Width and height differ, and the one odd pixel sits in the last corner, so swapped sizes or
    // rows read bottom up would show.
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 255));
    image.setPixelColor(4, 2, QColor(200, 100, 50, 128));
    std::string path = dir.path() + "/small.ico";
    ASSERT_TRUE(QImageWriter(QString::fromStdString(path), "ico").write(image));
    std::vector<uint8_t> bgra;
    int64_t w = 0, h = 0;
    ASSERT_TRUE(load_icon_file(Str(path), int64_t{1} << 28, bgra, w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    ASSERT_EQ(bgra.size(), 5u * 3u * 4u);
    EXPECT_EQ(bgra[0], 30);  // blue first
    EXPECT_EQ(bgra[1], 20);
    EXPECT_EQ(bgra[2], 10);
    EXPECT_EQ(bgra[3], 255);
    // Byte offset of pixel (4, 2) in packed rows of 5: (2 * 5 + 4) * 4 = 56.
    size_t last = (2 * 5 + 4) * 4;
    // At alpha 128 a premultiplied 200 is stored as 100 and comes back as 199, hence the tolerance
    // of 1.
    EXPECT_NEAR(bgra[last + 2], 200, 1);  // the writer stores it premultiplied
    EXPECT_EQ(bgra[last + 3], 128);
}

// The contents decide, not the file name. On failure the outputs must keep what the caller had, so
// they start with recognisable values.
TEST(PainterIcons, OtherFilesAreNoIcons) {
    test_support::Temp_dir dir;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    std::string png = dir.path() + "/picture.ico";  // a PNG under an icon's name
    ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
    std::vector<uint8_t> bgra{1, 2, 3};
    int64_t w = 7, h = 7;
    EXPECT_FALSE(load_icon_file(Str(png), int64_t{1} << 28, bgra, w, h));
    EXPECT_FALSE(load_icon_file(Str(dir.path() + "/missing.ico"), int64_t{1} << 28, bgra, w, h));
    EXPECT_EQ(bgra.size(), 3u);
    EXPECT_EQ(w, 7);
}

}  // namespace
}  // namespace quovex::native
