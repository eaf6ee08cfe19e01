/*
 * Checks drawing through a canvas by looking at the pixels it leaves. The usual path is to take a
 * white_bitmap, draw on its canvas and ask changed for the box of pixels that differ. Pen, brush,
 * font, clip, units and density are state on the canvas and last between calls; positions pass
 * through units and density into pixels and then through the transform. A bitmap hands out one
 * canvas, and asking for it ends a pending pixel lock. Text is held against measured sizes, and
 * icons are loaded from files that icon_file builds byte by byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "framework/bitmap.h"
#include "framework/canvas.h"
#include "framework/colors.h"
#include "framework/system_colors.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using C_Colors::alpha;
using C_Colors::bits_of;
using C_Colors::BLACK;
using C_Colors::BLUE;
using C_Colors::from_bits;
using C_Colors::from_rgba;
using C_Colors::GREEN;
using C_Colors::RED;
using C_Colors::WHITE;

constexpr double kInf = std::numeric_limits<double>::infinity();

// A white bitmap whose canvas counts in pixels, so shapes are easy to check.
Ref<C_Bitmap> white_bitmap(int64_t w, int64_t h) {
    // Setting the units here works for the tests because later calls of canvas() return the same
    // canvas.
    Ref<C_Bitmap> b = C_Bitmap::new_bitmap(32, w, h);
    b->fill(WHITE);
    b->canvas()->units = units::PIXELS;
    return b;
}

// Right and bottom lie one past the last pixel. A box of four zeros means that nothing was found.
struct Box {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Box&, const Box&) = default;
};
// Lets a failed comparison print the four numbers.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}

// The bounding box (right and bottom excluded) of the pixels that differ from `background`.
Box changed(const Ref<C_Bitmap>& b, int64_t background = WHITE) {
    // Starts inside out, with left and top at the far edges and right and bottom at 0, so the
    // first pixel found sets all four sides. A single pixel at (2, 3) gives (2, 3, 3, 4).
    Box box{b->width(), b->height(), 0, 0};
    for (int64_t y = 0; y < b->height(); ++y)
        for (int64_t x = 0; x < b->width(); ++x)
            if (b->pixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    // If no pixel differs, right is still 0 and the inside-out box must not escape.
    return box.right > box.left ? box : Box{};
}

// Compares the raw bytes, alpha included, once equal sizes make both blocks equally long.
bool same_pixels(const Ref<C_Bitmap>& a, const Ref<C_Bitmap>& b) {
    return a->width() == b->width() && a->height() == b->height() &&
           std::memcmp(a->data(), b->data(), static_cast<size_t>(a->stride() * a->height())) == 0;
}

// Pixels of every kind, alpha included, so a copy that blends or converts shows.
Ref<C_Bitmap> patterned_bitmap(int64_t w, int64_t h) {
    // The casts keep the low byte, so 8 × 37 = 296 becomes 40. Alpha falls by 7 a column, from 255
    // at the left edge.
    Ref<C_Bitmap> b = C_Bitmap::new_bitmap(32, w, h);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            b->set_pixel(
                x, y,
                from_rgba(static_cast<uint8_t>(x * 37 + y), static_cast<uint8_t>(y * 53),
                          static_cast<uint8_t>(x * y * 11), static_cast<uint8_t>(255 - x * 7)));
    return b;
}

// ---- units ----------------------------------------------------------------------------------

TEST(CanvasUnits, ToPixelsFollowsTheUnit) {
    // Conversion needs just the units and the density, so a canvas without a bitmap will do.
    Ref<C_Canvas> c = C_Canvas::create();
    c->density = St_pixel_density::of(96);
    struct Case {
        units unit;
        double value;
        int64_t pixels;
    };
    // A point is 1/72 inch, so at 96 pixels per inch 7.5 points are 7.5 × 96 / 72 = 10 pixels.
    // Pixels are cut towards zero, while the other units are rounded.
    const Case cases[] = {
        {units::POINTS, 72, 96},
        {units::POINTS, 0.75, 1},
        {units::POINTS, 7.5, 10},
        {units::POINTS, -7.5, -10},
        {units::POINTS, 0.375, 0},  // 0.5 pixels: halves go to the
                                    // even neighbour
        {units::POINTS, 1.125, 2},  // 1.5
        {units::POINTS, 1.875, 2},  // 2.5
        {units::PIXELS, 2.9, 2},    // the fraction is cut off
        {units::PIXELS, -2.9, -2},
        {units::INCHES, 1, 96},
        {units::INCHES, 0.5, 48},
        {units::CENTIMETERS, 2.54, 96},
        {units::CENTIMETERS, 1, 38},  // 37.795…
    };
    for (const Case& k : cases) {
        c->units = k.unit;
        EXPECT_EQ(c->to_pixels(k.value), k.pixels) << enum_name(k.unit) << " " << k.value;
    }
}

TEST(CanvasUnits, InfinitiesAndNaNGiveZero) {
    Ref<C_Canvas> c = C_Canvas::create();
    // Casting an infinity or NaN to an integer is undefined in C++, so such values must be caught
    // before the cast, on the cutting path of pixels as well as on the rounding one.
    for (units u : {units::POINTS, units::PIXELS, units::INCHES, units::CENTIMETERS}) {
        c->units = u;
        EXPECT_EQ(c->to_pixels(kInf), 0);
        EXPECT_EQ(c->to_pixels(-kInf), 0);
        EXPECT_EQ(c->to_pixels(std::nan("")), 0);
    }
}

TEST(CanvasUnits, HalvesRoundToEven) {
    Ref<C_Canvas> c = C_Canvas::create();
    // The products 0.5, 1.5, 2.5, 3.5 and -2.5 are exact in binary, so no rounding noise can tip a
    // half to one side.
    c->density = St_pixel_density::of(2);  // inches times two: exact halves
    c->units = units::INCHES;
    EXPECT_EQ(c->to_pixels(0.25), 0);
    EXPECT_EQ(c->to_pixels(0.75), 2);
    EXPECT_EQ(c->to_pixels(1.25), 2);
    EXPECT_EQ(c->to_pixels(1.75), 4);
    EXPECT_EQ(c->to_pixels(-1.25), -2);
}

TEST(CanvasUnits, FromPixelsIsTheInverse) {
    Ref<C_Canvas> c = C_Canvas::create();
    // The reverse formula is 96 × 72 / 96 = 72 points.
    c->density = St_pixel_density::of(96);
    c->units = units::POINTS;
    EXPECT_DOUBLE_EQ(c->from_pixels(96), 72);
    c->units = units::PIXELS;
    // Fractions pass through here, whereas to_pixels would cut 5.5 down to 5.
    EXPECT_DOUBLE_EQ(c->from_pixels(5.5), 5.5);
    c->units = units::INCHES;
    EXPECT_DOUBLE_EQ(c->from_pixels(48), 0.5);
    c->units = units::CENTIMETERS;
    EXPECT_DOUBLE_EQ(c->from_pixels(96), 2.54);
}

TEST(CanvasUnits, DefaultsFollowTheScreen) {
    Ref<C_Canvas> c = C_Canvas::create();
    EXPECT_EQ(c->units, units::POINTS);
    EXPECT_EQ(c->quality, quality::HIGH);
    EXPECT_EQ(c->pen_color, BLACK);
    EXPECT_EQ(c->brush_color, -1);  // opaque white
    EXPECT_EQ(c->pen_width, 1);
    EXPECT_EQ(c->font->name, "Arial");
    EXPECT_EQ(c->font->size, 10);
    // The density depends on the machine the test runs on, so no exact value can be expected.
    EXPECT_GT(c->density.ppi, 0);
}

// ---- shapes on a bitmap -----------------------------------------------------------------------

TEST(CanvasShapes, RectangleWithPenCoversItsPixels) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    c->brush_color = RED;
    c->rectangle({2, 3, 5, 4});
    // The rectangle is given as x, y, width and height, so it ends at 2 + 5 and 3 + 4. The outline
    // lies inside those bounds.
    EXPECT_EQ(changed(b), (Box{2, 3, 7, 7}));
    EXPECT_EQ(b->pixel(2, 3), BLACK);  // outline
    EXPECT_EQ(b->pixel(6, 6), BLACK);
    EXPECT_EQ(b->pixel(3, 4), RED);  // inside
}

TEST(CanvasShapes, RectangleWithClearPenIsAllBrush) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    c->brush_color = BLUE;
    // Leaving out the outline must not shrink the shape: the brush now reaches the edge pixels (2,
    // 3) and (6, 6) itself.
    c->pen_style = pen_style::CLEAR_PEN;
    c->rectangle({2, 3, 5, 4});
    EXPECT_EQ(changed(b), (Box{2, 3, 7, 7}));
    EXPECT_EQ(b->pixel(2, 3), BLUE);
    EXPECT_EQ(b->pixel(6, 6), BLUE);
}

TEST(CanvasShapes, ClearBrushLeavesTheInside) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    // A clear brush paints nothing, so what lay under the shape stays visible inside the outline.
    c->brush_style = brush_style::CLEAR_BRUSH;
    c->rectangle({2, 2, 8, 8});
    EXPECT_EQ(changed(b), (Box{2, 2, 10, 10}));
    EXPECT_EQ(b->pixel(5, 5), WHITE);
}

TEST(CanvasShapes, PenWidthUsesItsWholePart) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    c->brush_color = RED;
    // 2.9 counts as 2: the outline reaches (3, 3) and the brush begins at (4, 4).
    c->pen_width = 2.9;
    c->rectangle({2, 2, 10, 10});
    EXPECT_EQ(b->pixel(3, 3), BLACK);
    EXPECT_EQ(b->pixel(4, 4), RED);
}

TEST(CanvasShapes, PointsAreConvertedAtTheCanvasResolution) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    c->units = units::POINTS;
    c->density = St_pixel_density::of(96);
    c->rectangle({0.75, 1.5, 7.5, 3});  // 1, 2, 10 and 4 pixels
    // The box ends at 1 + 10 = 11 and 2 + 4 = 6.
    EXPECT_EQ(changed(b), (Box{1, 2, 11, 6}));
}

TEST(CanvasShapes, LineRunsBetweenItsPoints) {
    Ref<C_Bitmap> b = white_bitmap(20, 10);
    Ref<C_Canvas> c = b->canvas();
    c->pen_color = RED;
    // Both end points are painted: the last pixel is x = 12, so the box ends at 13 and is one
    // pixel high.
    c->line({2, 4}, {12, 4});
    EXPECT_EQ(changed(b), (Box{2, 4, 13, 5}));
    EXPECT_EQ(b->pixel(7, 4), RED);
}

TEST(CanvasShapes, EllipseStaysInsideItsRectangle) {
    Ref<C_Bitmap> b = white_bitmap(30, 30);
    Ref<C_Canvas> c = b->canvas();
    c->brush_color = RED;
    // Unlike a rectangle, this shape also paints column 4 + 16 = 20 and row 5 + 12 = 17, so the
    // box ends at 21 and 18.
    c->ellipse({4, 5, 16, 12});
    // The right and bottom edges belong to the ellipse.
    EXPECT_EQ(changed(b), (Box{4, 5, 21, 18}));
    EXPECT_EQ(b->pixel(12, 11), RED);
    EXPECT_EQ(b->pixel(4, 5), WHITE);
}

TEST(CanvasShapes, PieCoversTheQuarterBetweenItsAngles) {
    Ref<C_Bitmap> b = white_bitmap(42, 42);
    Ref<C_Canvas> c = b->canvas();
    c->brush_color = RED;
    c->pen_style = pen_style::CLEAR_PEN;
    // Angles grow clockwise on screen while the platform runs counter-clockwise from start to
    // end: from 0 (right) round to 270 (up) is the upper right quarter.
    c->arc({0, 0, 40, 40}, 0, 270, true);
    // The centre is (20, 20), so the three points checked lie in the upper right, upper left and
    // lower right quarters.
    EXPECT_EQ(b->pixel(30, 10), RED);
    EXPECT_EQ(b->pixel(10, 10), WHITE);
    EXPECT_EQ(b->pixel(30, 30), WHITE);
    // The other way round it is the rest of the ellipse.
    b->fill(WHITE);
    // Swapping the two angles selects the remaining three quarters.
    c->arc({0, 0, 40, 40}, 270, 0, true);
    EXPECT_EQ(b->pixel(30, 10), WHITE);
    EXPECT_EQ(b->pixel(10, 10), RED);
    EXPECT_EQ(b->pixel(30, 30), RED);
}

TEST(CanvasShapes, PolygonNeedsTwoPoints) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    // A single point has no side to draw, so the call must leave the bitmap untouched.
    DynA<point> one;
    one.add({5, 5});
    c->polygon(one, true);
    EXPECT_EQ(changed(b), Box{});
    DynA<point> square;
    for (point p : {point{2, 2}, point{12, 2}, point{12, 12}, point{2, 12}}) square.add(p);
    c->brush_color = RED;
    c->polygon(square, true);
    EXPECT_EQ(b->pixel(7, 7), RED);
}

TEST(CanvasShapes, ClearFillsEverythingWithTheBrushColour) {
    Ref<C_Bitmap> b = white_bitmap(8, 8);
    Ref<C_Canvas> c = b->canvas();
    c->brush_color = GREEN;
    // The clip is set to show that clear ignores it. Measured against GREEN, an empty box means
    // that no pixel was left out.
    c->clip = {1, 1, 2, 2};
    c->clear();
    EXPECT_EQ(changed(b, GREEN), Box{});
}

// ---- clip and transforms --------------------------------------------------------------------

TEST(CanvasClip, ClipLimitsDrawing) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    c->brush_color = RED;
    // The clip is x, y, width and height as well, so drawing is confined to columns 5 to 8 and
    // rows 6 to 8.
    c->clip = {5, 6, 4, 3};
    c->rectangle({0, 0, 20, 20});
    EXPECT_EQ(changed(b), (Box{5, 6, 9, 9}));
    // An empty rectangle removes the clip; it does not shut out all drawing.
    c->clip = {};
    c->rectangle({0, 0, 2, 2});
    EXPECT_EQ(b->pixel(0, 0), BLACK);
}

TEST(CanvasClip, ClipFollowsATranslation) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    c->brush_color = RED;
    c->translate(3, 2);
    // The clip is read in the moved coordinates, so its corner (0, 0) lands on (3, 2). The
    // rectangle drawn next covers the whole bitmap, which leaves the clip as the one limit.
    c->clip = {0, 0, 4, 4};
    c->rectangle({-3, -2, 20, 20});
    EXPECT_EQ(changed(b), (Box{3, 2, 7, 6}));
}

TEST(CanvasTransform, TranslateMovesARectangle) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    c->translate(6, 4);
    c->rectangle({1, 1, 3, 3});
    EXPECT_EQ(changed(b), (Box{7, 5, 10, 8}));
    c->reset_transform();
    // Wiping the bitmap lets the next box measure the second rectangle alone.
    b->fill(WHITE);
    c->rectangle({1, 1, 3, 3});
    EXPECT_EQ(changed(b), (Box{1, 1, 4, 4}));
}

TEST(CanvasTransform, TranslateConvertsItsDistances) {
    Ref<C_Canvas> c = C_Canvas::create();
    c->density = St_pixel_density::of(96);
    c->units = units::INCHES;
    c->translate(0.5, 1);
    // The transform holds pixels: 0.5 inch × 96 = 48.
    EXPECT_EQ(c->transform().dx, 48);
    EXPECT_EQ(c->transform().dy, 96);
}

TEST(CanvasTransform, NewTransformsActFirst) {
    Ref<C_Canvas> c = C_Canvas::create();
    c->units = units::PIXELS;
    c->translate(10, 0);
    c->scale(2, 3);
    // (1, 1) is scaled first, then moved.
    const native::Pixel_transform& t = c->transform();
    // By this formula (1, 1) becomes (2, 3) and then (12, 3). Moving first would give (1 + 10) × 2
    // = 22 for x.
    EXPECT_DOUBLE_EQ(1 * t.m11 + 1 * t.m21 + t.dx, 12);
    EXPECT_DOUBLE_EQ(1 * t.m12 + 1 * t.m22 + t.dy, 3);
    c->reset_transform();
    c->rotate(90);
    // Turning by 90 degrees takes the x axis to the y axis, clockwise on screen.
    EXPECT_NEAR(c->transform().m12, 1, 1e-12);
    // The y axis turns onto the negative x axis. The small tolerance allows for the rounding of
    // sine and cosine.
    EXPECT_NEAR(c->transform().m21, -1, 1e-12);
    c->reset_transform();
    EXPECT_TRUE(c->transform().identity());
}

TEST(CanvasTransform, ScaledDrawing) {
    Ref<C_Bitmap> b = white_bitmap(20, 20);
    Ref<C_Canvas> c = b->canvas();
    // Without a pen the box measures the filled area alone: columns 1 to 3 grow into 2 to 7.
    c->pen_style = pen_style::CLEAR_PEN;
    c->brush_color = RED;
    c->scale(2, 2);
    c->rectangle({1, 1, 3, 3});
    EXPECT_EQ(changed(b), (Box{2, 2, 8, 8}));
}

// ---- text -----------------------------------------------------------------------------------

TEST(CanvasText, TextLiesWithinItsSize) {
    Ref<C_Bitmap> b = white_bitmap(200, 60);
    Ref<C_Canvas> c = b->canvas();
    c->text_out({10, 8}, "Quovex");
    rect size = c->text_size("Quovex");
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    // Rough lower limits, since the exact size depends on the font.
    EXPECT_GT(size.width, 20);
    EXPECT_GT(size.height, 8);
    Box box = changed(b);
    ASSERT_NE(box, Box{});
    // The given position is the top left corner of the text, and no glyph pixel may stick out of
    // the size that text_size reports, because callers lay out by it.
    EXPECT_GE(box.left, 10);
    EXPECT_GE(box.top, 8);
    EXPECT_LE(box.right, 10 + static_cast<int64_t>(size.width));
    EXPECT_LE(box.bottom, 8 + static_cast<int64_t>(size.height));
}

TEST(CanvasText, EmptyTextDrawsNothingAndHasNoSize) {
    Ref<C_Bitmap> b = white_bitmap(50, 20);
    Ref<C_Canvas> c = b->canvas();
    uint64_t generation = b->generation();
    c->text_out({2, 2}, "");
    EXPECT_EQ(changed(b), Box{});
    // Nothing was painted, so the generation must not move and make cached scaled copies stale for
    // no reason.
    EXPECT_EQ(b->generation(), generation);
    EXPECT_EQ(c->text_size(""), rect{});
}

TEST(CanvasText, TextSizeIsInCanvasUnits) {
    Ref<C_Bitmap> b = white_bitmap(10, 10);
    Ref<C_Canvas> c = b->canvas();
    // The density is fixed so that the factor is exactly 72 / 96 = 0.75.
    c->density = St_pixel_density::of(96);
    rect px = c->text_size("Width");
    c->units = units::POINTS;
    rect pt = c->text_size("Width");
    EXPECT_DOUBLE_EQ(pt.width, px.width * 0.75);  // three quarters of a point per pixel
}

TEST(FontSize, FractionsOfAPointAreCutOff) {
    Ref<C_Bitmap> b = white_bitmap(10, 10);
    Ref<C_Canvas> c = b->canvas();
    c->set_font(C_Font::new_font("Arial", 10));
    rect ten = c->text_size("Some text");
    c->set_font(C_Font::new_font("Arial", 10.7));
    // The size 10.7 counts as 10, so both width and height must match exactly.
    EXPECT_EQ(c->text_size("Some text"), ten);
    c->set_font(C_Font::new_font("Arial", 14));
    // A larger font must measure wider, which shows that set_font takes effect at all.
    EXPECT_GT(c->text_size("Some text").width, ten.width);
}

TEST(FontSize, FollowsTheCanvasResolution) {
    Ref<C_Bitmap> b = white_bitmap(10, 10);
    Ref<C_Canvas> c = b->canvas();
    c->density = St_pixel_density::of(96);
    rect normal = c->text_size("Some text");    // in pixels
    c->density = St_pixel_density::of(192, 2);  // a screen with two device pixels per pixel
    double fine = c->text_size("Some text").width;
    // Glyph widths are rounded for a given size, so doubling the density does not double the text
    // width exactly.
    EXPECT_GT(fine, 1.9 * normal.width);
    EXPECT_LT(fine, 2.2 * normal.width);
}

// A font is drawn at its whole points as whole device pixels of the canvas's density: the size
// the painter measures at that many pixels.
TEST(FontSize, IsWholeDevicePixelsOfItsWholePoints) {
    struct Case {
        double ppi, points;
        int64_t pixels;
    };
    // The pixel size is the whole points × ppi / 72, rounded: 10 × 120 / 72 = 16.67 gives 17. With
    // 10.7 the fraction goes first, so it is 17 too and not 18, and 0.4 is raised to one point,
    // 144 / 72 = 2.
    const Case cases[] = {
        {96, 10, 13},    {120, 10, 17}, {144, 10, 20}, {192, 10, 27},
        {120, 10.7, 17}, {120, 11, 18}, {144, 0.4, 2},  // below a point: one point
    };
    const Str text = "The quick brown fox jumps over the lazy dog";
    Ref<C_Bitmap> measuring = white_bitmap(10, 10);
    // A second painter outside the canvas supplies the expected sizes. It works on the memory of
    // measuring, so that bitmap has to live until the painter is ended.
    int64_t painter = native::painter_for_image(measuring->data(), measuring->width(),
                                                measuring->height(), measuring->stride());
    ASSERT_NE(painter, 0);
    for (const Case& c : cases) {
        Ref<C_Bitmap> b = white_bitmap(10, 10);
        Ref<C_Canvas> canvas = b->canvas();
        canvas->density = St_pixel_density::of(c.ppi);
        canvas->set_font(C_Font::new_font("Arial", c.points));
        rect seen = canvas->text_size(text);  // in pixels
        // The reference font is set straight in pixels, so no points or density enter the expected
        // value.
        native::set_font(painter, "Arial", c.pixels, 0);
        native::Pixel_size want = native::measure_text(painter, text);
        EXPECT_EQ(seen.width, static_cast<double>(want.width)) << c.points << " pt at " << c.ppi;
        EXPECT_EQ(seen.height, static_cast<double>(want.height)) << c.points << " pt at " << c.ppi;
    }
    // The checks in the loop do not leave the test when they fail, so the painter is released in
    // any case.
    native::end_painter(painter);
}

TEST(FontAttributes, StyleBitsFollowTheAttributes) {
    Ref<C_Font> f = C_Font::create();
    EXPECT_EQ(f->style_bits(), 0);
    f->set_attr(font_attr::BOLD, true);
    f->set_attr(font_attr::STRIKE, true);
    // Bold is bit 1 and strike is bit 8, and the two combine.
    EXPECT_EQ(f->style_bits(), 1 | 8);
    EXPECT_TRUE(f->has_attr(font_attr::STRIKE));
    EXPECT_FALSE(f->has_attr(font_attr::ITALIC));
    f->set_attr(font_attr::BOLD, false);
    // set_attr and the plain field are two ways to the same value.
    EXPECT_FALSE(f->bold);
}

TEST(FontAttributes, BoldTextIsWider) {
    Ref<C_Bitmap> b = white_bitmap(10, 10);
    Ref<C_Canvas> c = b->canvas();
    rect plain = c->text_size("Heavy words");
    Ref<C_Font> bold = C_Font::new_font("Arial", 10);
    bold->bold = true;
    c->set_font(bold);
    EXPECT_GT(c->text_size("Heavy words").width, plain.width);
}

TEST(FontAttributes, NoneDoesNotReplaceTheFont) {
    Ref<C_Canvas> c = C_Canvas::create();
    Ref<C_Font> before = c->font;
    // An empty reference is ignored, so the canvas keeps a font to draw with.
    c->set_font(Ref<C_Font>());
    EXPECT_TRUE(c->font == before);
}

// ---- bitmaps --------------------------------------------------------------------------------

TEST(CanvasBitmaps, DrawBitmapCopiesExactPixels) {
    Ref<C_Bitmap> src = patterned_bitmap(6, 5);
    Ref<C_Bitmap> dst = white_bitmap(12, 12);
    // The target rectangle comes first and the source part last. Source pixel (1, 1) lands on (3,
    // 4).
    dst->canvas()->draw_bitmap({3, 4, 4, 3}, src, {1, 1, 4, 3});
    for (int64_t y = 0; y < 3; ++y)
        for (int64_t x = 0; x < 4; ++x)
            EXPECT_EQ(dst->pixel(3 + x, 4 + y), src->pixel(1 + x, 1 + y)) << x << "," << y;
    // The columns copied have alpha below 255, so none of them can pass for white, and the box
    // shows that nothing was painted beside the target.
    EXPECT_EQ(changed(dst), (Box{3, 4, 7, 7}));
}

TEST(CanvasBitmaps, DrawBitmapOfNoneDoesNothing) {
    Ref<C_Bitmap> dst = white_bitmap(4, 4);
    dst->canvas()->draw_bitmap({0, 0, 4, 4}, Ref<C_Bitmap>(), {0, 0, 4, 4});
    // The canvas may be missing as well as the source.
    Ref<C_Canvas>()->draw_bitmap({0, 0, 4, 4}, patterned_bitmap(4, 4), {0, 0, 4, 4});
    EXPECT_EQ(changed(dst), Box{});
}

TEST(CanvasBitmaps, StretchDrawToItsOwnSizeIsACopy) {
    Ref<C_Bitmap> src = patterned_bitmap(7, 5);
    Ref<C_Bitmap> dst = C_Bitmap::new_bitmap(32, 7, 5);
    Ref<C_Canvas> c = dst->canvas();
    c->units = units::POINTS;
    c->density = St_pixel_density::of(96);
    // 7 × 0.75 points are 7 pixels again. At equal size the pixels must arrive unblended, alpha
    // included, although the target starts out opaque black.
    src->stretch_draw(c, {0, 0, 7 * 0.75, 5 * 0.75});
    EXPECT_TRUE(same_pixels(src, dst));
}

TEST(CanvasBitmaps, DrawPlacesTheWholeBitmap) {
    Ref<C_Bitmap> src = patterned_bitmap(3, 3);
    Ref<C_Bitmap> dst = white_bitmap(8, 8);
    dst->canvas()->units = units::POINTS;
    dst->canvas()->density = St_pixel_density::of(96);
    // Just the position is converted; the bitmap keeps its 3 pixels a side whatever the units.
    src->draw(dst->canvas(), {1.5, 3});  // 2, 4 pixels
    EXPECT_EQ(changed(dst), (Box{2, 4, 5, 7}));
    EXPECT_EQ(dst->pixel(2, 4), src->pixel(0, 0));
    EXPECT_EQ(dst->pixel(4, 6), src->pixel(2, 2));
}

TEST(CanvasBitmaps, StretchDrawToAnotherSizeUsesTheScaledImage) {
    Ref<C_Bitmap> src = patterned_bitmap(9, 6);
    for (int64_t y = 0; y < 6; ++y)
        for (int64_t x = 0; x < 9; ++x)  // opaque, so the cached image is what lands
            src->set_pixel(x, y, src->pixel(x, y) | from_bits(0xFF000000));
    Ref<C_Bitmap> dst = C_Bitmap::new_bitmap(32, 4, 3);
    Ref<C_Canvas> c = dst->canvas();
    c->units = units::PIXELS;
    // The result must equal scaled(4, 3) byte for byte, so both ways of shrinking have to share
    // one method.
    src->stretch_draw(c, {0, 0, 4, 3});
    EXPECT_TRUE(same_pixels(src->scaled(4, 3), dst));
}

TEST(CanvasBitmaps, LowQualityPicksNearestPixels) {
    Ref<C_Bitmap> src = C_Bitmap::new_bitmap(32, 2, 1);
    src->set_pixel(0, 0, RED);
    src->set_pixel(1, 0, BLUE);
    Ref<C_Bitmap> dst = white_bitmap(4, 2);
    // Low quality repeats pixels: columns 0 and 1 take the red one, 2 and 3 the blue one, with no
    // mixture at the border.
    dst->canvas()->quality = quality::LOW;
    src->stretch_draw(dst->canvas(), {0, 0, 4, 2});
    EXPECT_EQ(dst->pixel(0, 1), RED);
    EXPECT_EQ(dst->pixel(1, 0), RED);
    EXPECT_EQ(dst->pixel(2, 1), BLUE);
    EXPECT_EQ(dst->pixel(3, 0), BLUE);
}

TEST(CanvasBitmaps, DrawingUnlocksADirectBitmapFirst) {
    Ref<C_Bitmap_direct> src = C_Bitmap_direct::new_direct(32, 2, 2);
    src->lock(0);
    src->pixels.set(0, 0x11);  // blue byte of the first pixel
    Ref<C_Bitmap> dst = white_bitmap(2, 2);
    // The edit sits in the locked array, so drawing has to write it back before it reads the
    // source.
    src->draw(dst->canvas(), {0, 0});
    EXPECT_FALSE(src->locked);
    EXPECT_EQ(C_Colors::blue(dst->pixel(0, 0)), 0x11);
}

TEST(CanvasBitmaps, CanvasLeavesPixelAccess) {
    Ref<C_Bitmap_direct> b = C_Bitmap_direct::new_direct(32, 2, 2);
    b->lock(0);
    b->pixels.set(0, 0x22);
    // Asking for the canvas ends the lock and stores the edit, so later drawing and the locked
    // bytes cannot overwrite each other.
    Ref<C_Canvas> c = b->canvas();
    EXPECT_FALSE(b->locked);
    EXPECT_EQ(C_Colors::blue(b->pixel(0, 0)), 0x22);
    EXPECT_TRUE(c == b->canvas());  // one canvas per bitmap
    // The canvas keeps a link to its bitmap that must be locked before use.
    EXPECT_TRUE(c->bitmap.lock() == b);
}

TEST(CanvasBitmaps, DrawingMarksTheBitmapChanged) {
    Ref<C_Bitmap> b = white_bitmap(10, 10);
    uint64_t before = b->generation();
    b->canvas()->rectangle({1, 1, 3, 3});
    // The generation has to grow when a canvas draws, or scaled would go on handing out an
    // outdated copy.
    EXPECT_GT(b->generation(), before);
}

TEST(CanvasBitmaps, ResizedBitmapIsStillPainted) {
    Ref<C_Bitmap> b = white_bitmap(4, 4);
    Ref<C_Canvas> c = b->canvas();
    // Drawing before the resize matters: the canvas has then already worked on the 4 × 4 pixels
    // and must switch to the new memory to reach (20, 20).
    c->rectangle({0, 0, 2, 2});
    b->set_size(30, 30);
    b->fill(WHITE);
    c->pen_style = pen_style::CLEAR_PEN;
    c->brush_color = RED;
    c->rectangle({20, 20, 5, 5});
    EXPECT_EQ(changed(b), (Box{20, 20, 25, 25}));
}

TEST(CanvasNone, NoneCanvasAndNoneBitmapDoNothing) {
    Ref<C_Canvas> none;
    none->rectangle({0, 0, 10, 10});
    none->text_out({0, 0}, "text");
    EXPECT_EQ(none->text_size("text"), rect{});
    EXPECT_TRUE(Ref<C_Bitmap>()->canvas().is_none());
    Ref<C_Bitmap> b = white_bitmap(4, 4);
    // A missing bitmap draws nothing on a canvas that does exist.
    Ref<C_Bitmap>()->stretch_draw(b->canvas(), {0, 0, 4, 4});
    EXPECT_EQ(changed(b), Box{});
}

TEST(CanvasNone, CanvasOfADestroyedBitmapDoesNothing) {
    Ref<C_Canvas> c;
    {
        Ref<C_Bitmap> b = white_bitmap(4, 4);
        c = b->canvas();
        c->rectangle({0, 0, 2, 2});
        // The canvas outlives its bitmap here. Drawing on it afterwards must not touch the
        // released pixels, and native_id has to read 0.
        b->destroy();
    }
    c->rectangle({0, 0, 2, 2});
    EXPECT_EQ(c->native_id, 0);
}

// ---- icons ----------------------------------------------------------------------------------

// An icon file of 32-bit images, each of one pixel word 0xAARRGGBB: directory, entries, then
// for each image a bitmap header (double height, for the mask), bottom-up rows and an AND mask.
std::string icon_file(std::initializer_list<std::pair<int, uint32_t>> images) {
    std::string out;
    // Numbers are stored low byte first, and put32 builds on that by writing the low half before
    // the high one.
    auto put16 = [&](uint32_t v) { out += char(v & 0xFF), out += char(v >> 8 & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put16(0), put16(1), put16(static_cast<uint32_t>(images.size()));
    // Image data starts after the 6 bytes of the directory and 16 for each entry, so at 6 + 3 × 16
    // = 54 for three images.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    // Mask rows hold one bit per pixel and are padded to four bytes: side 5 gives 36 / 32 × 4 = 4
    // in whole numbers.
    auto mask_row = [](int side) { return static_cast<uint32_t>((side + 31) / 32 * 4); };
    for (auto [side, color] : images) {
        // For side 5 this is 40 + 100 + 4 × 5 = 160 bytes. The size must match what the second
        // loop writes, or the offsets of later images would be wrong.
        uint32_t size = 40 + static_cast<uint32_t>(side * side * 4) + mask_row(side) * side;
        // Width and height have one byte each, so the sides must stay below 256.
        out += char(side), out += char(side), out += char(0), out += char(0);
        put16(1), put16(32), put32(size), put32(offset);
        offset += size;
    }
    for (auto [side, color] : images) {
        // These fields take 16 bytes, and the six zero words after them fill the header up to the
        // 40 it declares.
        put32(40), put32(side), put32(2 * side), put16(1), put16(32);
        for (int i = 0; i < 6; ++i) put32(0);
        // One colour for the whole image means that the bottom-up row order cannot affect a test.
        for (int i = 0; i < side * side; ++i) put32(color);
        // Zero bits in the mask leave the pixels showing.
        out.append(mask_row(side) * side, '\0');
    }
    return out;
}

TEST(IconLoading, LoadsTheLargestImage) {
    test_support::Temp_dir dir;
    std::string file =
        dir.write("app.ico", icon_file({{2, 0xFF0000FF}, {5, 0xFF00FF00}, {3, 0xFFFF0000}}));
    // The largest image stands in the middle, so taking simply the first or the last one would
    // fail.
    Ref<C_Icon> icon = C_Icon::load_icon(Str(file));
    ASSERT_FALSE(icon.is_none());
    EXPECT_EQ(icon->width(), 5);
    EXPECT_EQ(icon->height(), 5);
    EXPECT_EQ(icon->bits, 32);
    EXPECT_EQ(icon->pixel(4, 4), GREEN);
}

TEST(IconLoading, FailureGivesNone) {
    test_support::Temp_dir dir;
    // Wrong content, a missing file and an empty path all end in an empty reference.
    std::string text = dir.write("note.ico", "not an icon at all");
    EXPECT_TRUE(C_Icon::load_icon(Str(text)).is_none());
    EXPECT_TRUE(C_Icon::load_icon(Str(dir.path("missing.ico"))).is_none());
    EXPECT_TRUE(C_Icon::load_icon("").is_none());
}

TEST(IconLoading, AnIconDrawsLikeABitmap) {
    test_support::Temp_dir dir;
    std::string file = dir.write("one.ico", icon_file({{2, 0xFFFF0000}}));
    Ref<C_Icon> icon = C_Icon::load_icon(Str(file));
    Ref<C_Bitmap> dst = white_bitmap(4, 4);
    // The whole 2 × 2 icon lands at (1, 1), through the same draw call a bitmap has.
    icon->draw(dst->canvas(), {1, 1});
    EXPECT_EQ(changed(dst), (Box{1, 1, 3, 3}));
    EXPECT_EQ(dst->pixel(1, 1), RED);
}

// ---- system colours -------------------------------------------------------------------------

TEST(SystemColor, EveryColourIsOpaque) {
    // Counting from 0 works because the enum values run without gaps up to enum_count.
    for (int64_t i = 0; i < enum_count<system_color>(); ++i) {
        int64_t c = C_Colors::system_color(static_cast<system_color>(i));
        EXPECT_EQ(alpha(c), 255) << enum_name(static_cast<system_color>(i));
        // Passing the 32 bits through from_bits must not alter the number, so colours can be
        // compared as plain integers.
        EXPECT_EQ(c, from_bits(bits_of(c)));  // the canonical form
    }
    // A value added to the enum must be counted here too.
    EXPECT_EQ(enum_count<system_color>(), 25);
}

TEST(SystemColor, PairsOfAKindShareTheirSource) {
    // The members of such a pair must agree whatever colours the system is set to.
    EXPECT_EQ(system_color_value(system_color::HIGHLIGHT),
              system_color_value(system_color::MENU_HIGHLIGHT));
    EXPECT_EQ(system_color_value(system_color::ACTIVE_GRADIENT),
              system_color_value(system_color::ACTIVE_CAPTION));
    // Text on a window differs from the window.
    EXPECT_NE(system_color_value(system_color::WINDOW),
              system_color_value(system_color::WINDOW_TEXT));
}

}  // namespace
}  // namespace quovex
