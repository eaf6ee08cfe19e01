/*
 * Checks how bitmaps are created, resized, rotated, scaled and locked. Small pictures go in as
 * text through picture and come back through describe; larger ones are built by numbered or
 * stripes and checked pixel by pixel. Two rules run through the tests: an empty reference answers
 * calls quietly, and a generation number moves when pixels change, after which a cached scaled
 * copy is no longer handed out. The last tests lock rows of a C_Bitmap_direct into its pixels
 * array, edit bytes there and unlock, which either writes the bytes back or drops them.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/bitmap.h"
#include "framework/colors.h"

namespace quovex {
namespace {

using C_Colors::from_rgba;

// Small bitmaps written as text: one letter per pixel (kept in the red byte), rows split by
// "/", so "abc/def" is 3 × 2 and a failure shows the whole picture.
Ref<C_Bitmap> picture(const std::string& rows) {
    // Without a "/" find gives npos, which the cast turns into -1, so a text of one row takes the
    // branch below.
    int64_t width = static_cast<int64_t>(rows.find('/'));
    if (width < 0) width = static_cast<int64_t>(rows.size());
    // The added 1 stands for the "/" that the last row lacks: "abc/def" gives (7 + 1) / (3 + 1) =
    // 2 rows. Rows must be equally long for this and for the index below, where (2, 1) reads
    // character 1 × 4 + 2 = 6, the "f".
    int64_t height = static_cast<int64_t>(rows.size() + 1) / (width + 1);
    auto bitmap = C_Bitmap::new_bitmap(32, width, height);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x)
            bitmap->set_pixel(x, y,
                              from_rgba(static_cast<uint8_t>(rows[y * (width + 1) + x]), 0, 0));
    return bitmap;
}

// Reads the red bytes back into text, so a change in green, blue or alpha does not show here. NONE
// lets a comparison with a missing bitmap fail readably.
std::string describe(const Ref<C_Bitmap>& bitmap) {
    if (bitmap.is_none()) return "NONE";
    std::string out;
    for (int64_t y = 0; y < bitmap->height(); ++y) {
        if (y > 0) out += '/';
        for (int64_t x = 0; x < bitmap->width(); ++x)
            out += static_cast<char>(C_Colors::red(bitmap->pixel(x, y)));
    }
    return out;
}

// Every pixel of a bitmap filled with a grey whose level depends on the position, so that
// equal pictures are equal pixel for pixel.
Ref<C_Bitmap> numbered(int64_t width, int64_t height) {
    // Position enters the channels in different ways, so swapped pixels show: (1, 0) holds 16, 0,
    // 1, 254 and (0, 1) holds 1, 7, 1, 255.
    auto bitmap = C_Bitmap::new_bitmap(32, width, height);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x)
            bitmap->set_pixel(x, y, from_rgba(x * 16 + y, y * 7, x ^ y, 255 - x));
    return bitmap;
}

bool same_pixels(const Ref<C_Bitmap>& a, const Ref<C_Bitmap>& b) {
    // Without the size check a bitmap would equal a larger one that has it as its top left part.
    if (a->width() != b->width() || a->height() != b->height()) return false;
    for (int64_t y = 0; y < a->height(); ++y)
        for (int64_t x = 0; x < a->width(); ++x)
            if (a->pixel(x, y) != b->pixel(x, y)) return false;
    return true;
}

// ---- Creation and size --------------------------------------------------------------------

TEST(Bitmap, NewBitmapIsOpaqueBlackOfAtLeastOnePixel) {
    // Sizes below one are raised to one, not refused; an empty reference is the answer to sizes
    // that are too large.
    auto bitmap = C_Bitmap::new_bitmap(32, 0, -5);
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(bitmap->width(), 1);
    EXPECT_EQ(bitmap->height(), 1);
    EXPECT_EQ(bitmap->pixel(0, 0), C_Colors::BLACK);

    // Seven pixels of four bytes make a stride of 28. Rows 0 to 2 exist, so -1 and 3 are the
    // nearest indexes that must give null.
    auto wide = C_Bitmap::new_bitmap(32, 7, 3);
    EXPECT_EQ(wide->size(), (rect{0, 0, 7, 3}));
    EXPECT_EQ(wide->stride(), 28);
    EXPECT_EQ(wide->row(1), wide->data() + 28);
    EXPECT_EQ(wide->row(3), nullptr);
    EXPECT_EQ(wide->row(-1), nullptr);
    EXPECT_FALSE(wide->empty());
}

TEST(Bitmap, DepthIsNormalised) {
    // The usual depths are kept, 0 turns into 24, and the odd values 2, 64 and -8 fall back to 32.
    const std::pair<int64_t, int64_t> cases[] = {{1, 1},   {4, 4},   {8, 8},   {15, 15},
                                                 {16, 16}, {24, 24}, {32, 32}, {0, 24},
                                                 {2, 32},  {64, 32}, {-8, 32}};
    for (auto [asked, kept] : cases) {
        EXPECT_EQ(C_Bitmap::new_bitmap(asked, 2, 2)->bits, kept) << asked;
    }
}

TEST(Bitmap, SizesOverThePixelBudgetGiveNone) {
    // 2^15 × 2^14 is 2^29 pixels, which at four bytes each would take 2^31 bytes.
    EXPECT_TRUE(C_Bitmap::new_bitmap(32, int64_t{1} << 15, int64_t{1} << 14).is_none());
    // In 64 bits this product wraps round to 1, so a limit tested on the plain product would let
    // it pass.
    EXPECT_TRUE(C_Bitmap::new_bitmap(32, INT64_MAX, INT64_MAX).is_none());
    // The pixel count itself still fits in 64 bits here, but four bytes for each pixel do not.
    EXPECT_TRUE(C_Bitmap::new_bitmap(32, INT64_MAX, 1).is_none());
}

TEST(Bitmap, NoneIsEmptyAndIgnoresOperations) {
    // Calls through an empty reference are allowed: reads give 0, null or another empty reference,
    // and writes do nothing.
    Ref<C_Bitmap> none;
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(none->width(), 0);
    EXPECT_EQ(none->data(), nullptr);
    EXPECT_EQ(none->row(0), nullptr);
    none->set_size(5, 5);
    none->fill(C_Colors::WHITE);
    none->set_pixel(0, 0, C_Colors::WHITE);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(none->pixel(0, 0), 0);
    EXPECT_TRUE(none->copy().is_none());
    EXPECT_TRUE(none->inverted().is_none());
    EXPECT_TRUE(none->rotated(false, false, 90).is_none());
    EXPECT_TRUE(none->scaled(3, 3).is_none());
    // A bitmap created but never sized is "nothing loaded" as well.
    EXPECT_TRUE(C_Bitmap::create()->empty());
}

TEST(Bitmap, SetSizeKeepsTopLeftAndAddsOpaqueBlack) {
    auto bitmap = picture("abc/def");
    // The longer rows move "f" from byte 12 + 8 = 20 to byte 16 + 8 = 24, so the rows have to be
    // copied one by one to keep it at (2, 1).
    bitmap->set_size(4, 3);
    EXPECT_EQ(bitmap->width(), 4);
    EXPECT_EQ(bitmap->height(), 3);
    EXPECT_EQ(bitmap->pixel(2, 1), from_rgba('f', 0, 0));
    EXPECT_EQ(bitmap->pixel(3, 0), C_Colors::BLACK);
    EXPECT_EQ(bitmap->pixel(0, 2), C_Colors::BLACK);
    // Height 0 counts as 1 here too, which leaves the first two pixels of the first row.
    bitmap->set_size(2, 0);
    EXPECT_EQ(describe(bitmap), "ab");
}

TEST(Bitmap, SetSizeOverTheBudgetKeepsTheBitmap) {
    auto bitmap = picture("ab");
    // 2^40 pixels are refused before the old ones are given up, so a failed resize loses nothing.
    bitmap->set_size(int64_t{1} << 20, int64_t{1} << 20);
    EXPECT_EQ(describe(bitmap), "ab");
}

// ---- Pixels and generations ---------------------------------------------------------------

TEST(Bitmap, PixelColoursLieInMemoryAsBlueGreenRedAlpha) {
    auto bitmap = C_Bitmap::new_bitmap(32, 2, 2);
    bitmap->set_pixel(1, 1, from_rgba(0x11, 0x22, 0x33, 0x44));
    // Pixel 1 starts four bytes into its row. Its bytes run blue, green, red, alpha, while
    // from_rgba takes red first.
    const uint8_t* p = bitmap->row(1) + 4;
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0x22);
    EXPECT_EQ(p[2], 0x11);
    EXPECT_EQ(p[3], 0x44);
    EXPECT_EQ(bitmap->pixel(1, 1), from_rgba(0x11, 0x22, 0x33, 0x44));
    // One column past the right edge and one before the left edge both read as 0 instead of
    // reaching into other memory.
    EXPECT_EQ(bitmap->pixel(2, 1), 0);
    EXPECT_EQ(bitmap->pixel(-1, 0), 0);
    bitmap->set_pixel(5, 0, C_Colors::WHITE);  // ignored
    bitmap->fill(C_Colors::WHITE);
    EXPECT_EQ(bitmap->pixel(0, 1), C_Colors::WHITE);
}

TEST(Bitmap, EveryChangeMovesTheGeneration) {
    auto bitmap = C_Bitmap::new_bitmap(32, 2, 2);
    uint64_t last = bitmap->generation();
    // Compares with the generation last seen and then takes the current one as the new base, so a
    // call reports just the steps made since the previous call.
    auto moved = [&] {
        bool result = bitmap->generation() != last;
        last = bitmap->generation();
        return result;
    };
    bitmap->set_pixel(0, 0, C_Colors::RED);
    EXPECT_TRUE(moved());
    bitmap->fill(C_Colors::BLUE);
    EXPECT_TRUE(moved());
    bitmap->set_size(3, 3);
    EXPECT_TRUE(moved());
    // No pixel differs after this call, yet the generation has to move.
    bitmap->changed();
    EXPECT_TRUE(moved());
    bitmap->set_size(3, 3);  // same size: nothing happens
    EXPECT_FALSE(moved());
    (void)bitmap->copy();
    (void)bitmap->inverted();
    (void)bitmap->rotated(false, true, 90);
    (void)bitmap->scaled(2, 2);
    // The four calls above read the source without changing it, so its generation stays where it
    // was.
    EXPECT_FALSE(moved());
}

TEST(Bitmap, CopyIsIndependent) {
    auto bitmap = picture("ab/cd");
    // The depth is a plain field and can be set after creation; the copy takes over the value it
    // finds.
    bitmap->bits = 24;
    auto twin = bitmap->copy();
    // Comparing references asks whether they name the same object, so two bitmaps with equal
    // pixels are still unequal.
    EXPECT_FALSE(twin == bitmap);
    EXPECT_EQ(twin->bits, 24);
    EXPECT_EQ(describe(twin), "ab/cd");
    twin->set_pixel(0, 0, from_rgba('z', 0, 0));
    EXPECT_EQ(describe(bitmap), "ab/cd");
}

TEST(Bitmap, InvertedKeepsAlphaAndFlipsColourBytes) {
    auto bitmap = C_Bitmap::new_bitmap(32, 2, 1);
    bitmap->set_pixel(0, 0, from_rgba(0, 100, 255, 128));
    bitmap->set_pixel(1, 0, from_rgba(1, 2, 3, 0));
    auto once = bitmap->inverted();
    // Colour bytes become 255 minus themselves, 100 turning into 155, while alpha 128 stays.
    EXPECT_EQ(once->pixel(0, 0), from_rgba(255, 155, 0, 128));
    // Colour is flipped even under alpha 0. That is what lets a second inversion restore such a
    // pixel exactly.
    EXPECT_EQ(once->pixel(1, 0), from_rgba(254, 253, 252, 0));
    EXPECT_EQ(bitmap->pixel(0, 0), from_rgba(0, 100, 255, 128));  // the source is unchanged
    EXPECT_TRUE(same_pixels(once->inverted(), bitmap));
}

// ---- Rotation and mirroring ---------------------------------------------------------------

struct Turn_case {
    // The flips act before the turn, and expected is the text describe should give for the result.
    bool flip_horizontal, flip_vertical;
    int64_t angle;
    const char* expected;
};

TEST(Bitmap, RotatedTurnsClockwiseAfterFlipping) {
    // Flipping comes first: with a horizontal flip and 90, "abc/def" becomes "cba/fed", whose
    // columns read upwards give "fc/eb/da". Turning before flipping would give "ad/be/cf". Angles
    // wrap at a full turn, so -450 counts as 270 and 450 as 90.
    const Turn_case cases[] = {
        {false, false, 0, "abc/def"},    {false, false, 90, "da/eb/fc"},
        {false, false, 180, "fed/cba"},  {false, false, 270, "cf/be/ad"},
        {true, false, 0, "cba/fed"},     {false, true, 0, "def/abc"},
        {true, true, 0, "fed/cba"},      {true, false, 90, "fc/eb/da"},
        {false, true, 90, "ad/be/cf"},   {true, false, 180, "def/abc"},
        {false, true, 180, "cba/fed"},   {true, false, 270, "ad/be/cf"},
        {false, true, 270, "fc/eb/da"},  {true, true, 90, "cf/be/ad"},
        {false, false, -90, "cf/be/ad"}, {false, false, -450, "cf/be/ad"},
        {false, false, 450, "da/eb/fc"}, {false, false, 720, "abc/def"},
    };
    auto source = picture("abc/def");
    for (const auto& c : cases) {
        // A failing case is named by its flips and angle, for example "10 90" for a horizontal
        // flip and a quarter turn.
        SCOPED_TRACE(std::to_string(c.flip_horizontal) + std::to_string(c.flip_vertical) + " " +
                     std::to_string(c.angle));
        EXPECT_EQ(describe(source->rotated(c.flip_horizontal, c.flip_vertical, c.angle)),
                  c.expected);
    }
    EXPECT_EQ(describe(source), "abc/def");
}

TEST(Bitmap, RotatedFlipsFirstForEveryCombination) {
    auto source = numbered(5, 3);
    for (int flips = 0; flips < 4; ++flips) {
        // Bit 0 is the horizontal and bit 1 the vertical flip, so 0 to 3 cover the four
        // combinations.
        bool h = flips & 1, v = flips & 2;
        for (int64_t angle : {0, 90, 180, 270}) {
            auto flipped = source->rotated(h, v, 0);
            // One call must match two separate ones, flip and then turn. The 5 × 3 source is not
            // square, so exchanged sides would show as well.
            EXPECT_TRUE(
                same_pixels(source->rotated(h, v, angle), flipped->rotated(false, false, angle)))
                << h << v << angle;
        }
    }
}

TEST(Bitmap, RotatedRejectsAnglesBetweenQuarterTurns) {
    // Angles are not rounded to the nearest quarter: -100 wraps to 260, which is no multiple of 90
    // either.
    auto source = picture("ab");
    EXPECT_TRUE(source->rotated(false, false, 45).is_none());
    EXPECT_TRUE(source->rotated(true, false, 1).is_none());
    EXPECT_TRUE(source->rotated(false, false, -100).is_none());
    EXPECT_TRUE(
        same_pixels(source->rotated(false, false, -90), source->rotated(false, false, 270)));
}

TEST(Bitmap, QuarterTurnExchangesWidthAndHeight) {
    auto source = C_Bitmap::new_bitmap(24, 200, 100);
    auto turned = source->rotated(false, false, 90);
    EXPECT_EQ(turned->width(), 100);
    EXPECT_EQ(turned->height(), 200);
    EXPECT_EQ(turned->bits, 24);
}

TEST(Bitmap, FourQuarterTurnsGiveTheOriginal) {
    // Larger than one copy tile, so the tile edges are crossed too.
    auto source = numbered(70, 67);
    // This shares the source object; the loop then replaces the reference, not the pixels, and the
    // size alternates between 67 × 70 and 70 × 67.
    auto turned = source;
    for (int i = 0; i < 4; ++i) turned = turned->rotated(false, false, 90);
    // A separate object is required, or the comparison below would hold the source against itself.
    EXPECT_FALSE(turned == source);
    EXPECT_TRUE(same_pixels(turned, source));
}

// ---- Scaling ------------------------------------------------------------------------------

TEST(Bitmap, ScaledToItsOwnSizeIsItself) {
    auto bitmap = numbered(5, 4);
    // The same object comes back, not a copy, so writing to the result would write to the source.
    EXPECT_TRUE(bitmap->scaled(5, 4) == bitmap);
}

TEST(Bitmap, ShrinkingByTwoAveragesEachBlock) {
    auto bitmap = C_Bitmap::new_bitmap(32, 4, 4);
    // Each 2 × 2 block holds four values whose average is a whole number.
    const int levels[4][4] = {
        {0, 4, 100, 104}, {8, 12, 108, 112}, {200, 204, 40, 40}, {208, 212, 40, 40}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Block one holds 0, 4, 8 and 12, average 6; its green averages 255 - 6 = 249 and its
            // blue 0, 2, 4 and 6 give 3. Whole averages allow an exact comparison.
            int v = levels[y][x];
            bitmap->set_pixel(x, y, from_rgba(v, 255 - v, v / 2, 255));
        }
    auto half = bitmap->scaled(2, 2);
    ASSERT_EQ(half->width(), 2);
    ASSERT_EQ(half->height(), 2);
    EXPECT_EQ(half->pixel(0, 0), from_rgba(6, 249, 3, 255));
    EXPECT_EQ(half->pixel(1, 0), from_rgba(106, 149, 53, 255));
    EXPECT_EQ(half->pixel(0, 1), from_rgba(206, 49, 103, 255));
    EXPECT_EQ(half->pixel(1, 1), from_rgba(40, 215, 20, 255));
}

// Columns one pixel wide, alternately black and white.
Ref<C_Bitmap> stripes(int64_t width, int64_t height) {
    auto bitmap = C_Bitmap::new_bitmap(24, width, height);
    // Painting starts at column 1 and skips the even columns, which are already black in a new
    // bitmap.
    for (int64_t x = 1; x < width; x += 2)
        for (int64_t y = 0; y < height; ++y) bitmap->set_pixel(x, y, C_Colors::WHITE);
    return bitmap;
}

TEST(Bitmap, ShrunkStripesTurnGrey) {
    // Going from 64 to 32 merges two columns and to 16 four, half of them white, so the mean is
    // 127.5 and may land on either side.
    for (int64_t width : {32, 16}) {
        auto grey = stripes(64, 8)->scaled(width, 4);
        for (int64_t x = 0; x < width; ++x) {
            int level = C_Colors::red(grey->pixel(x, 1));
            EXPECT_GE(level, 127) << width << " " << x;
            EXPECT_LE(level, 128) << width << " " << x;
        }
    }
}

TEST(Bitmap, ShrunkStripesStayGreyAtUnevenRatios) {
    // 100 → 30: each target pixel covers 3⅓ columns, so between 40 % and 60 % of it is white;
    // dropping columns instead would give runs of pure black or white.
    auto grey = stripes(100, 10)->scaled(30, 3);
    double total = 0;
    for (int64_t x = 0; x < 30; ++x) {
        int level = C_Colors::red(grey->pixel(x, 1));
        // 40 % and 60 % of 255 are 102 and 153; the limits leave two more levels for rounding.
        EXPECT_GE(level, 100) << x;
        EXPECT_LE(level, 155) << x;
        total += level;
    }
    // Half of the 100 columns are white, so the overall mean stays at 127.5 however they are
    // shared out.
    EXPECT_NEAR(total / 30, 127.5, 2);
}

TEST(Bitmap, FlatColourStaysExactlyFlat) {
    // Starting at 7 × 5, these sizes shrink both sides, enlarge both, then shrink one while
    // enlarging the other in either direction, and finally merge everything into one pixel.
    const std::pair<int64_t, int64_t> sizes[] = {{3, 2}, {11, 7}, {3, 9}, {13, 2}, {1, 1}};
    auto flat = C_Bitmap::new_bitmap(32, 7, 5);
    // The partial alpha makes this stricter: weighting colours by alpha and dividing it out again
    // must not lose a single level.
    int64_t colour = from_rgba(0x33, 0x66, 0x99, 0xCC);
    flat->fill(colour);
    for (auto [w, h] : sizes) {
        auto scaled = flat->scaled(w, h);
        ASSERT_EQ(scaled->width(), w);
        ASSERT_EQ(scaled->height(), h);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
                EXPECT_EQ(scaled->pixel(x, y), colour) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(Bitmap, EnlargingKeepsCornerColours) {
    auto bitmap = C_Bitmap::new_bitmap(32, 2, 2);
    bitmap->set_pixel(0, 0, C_Colors::RED);
    bitmap->set_pixel(1, 0, C_Colors::GREEN);
    bitmap->set_pixel(0, 1, C_Colors::BLUE);
    bitmap->set_pixel(1, 1, C_Colors::WHITE);
    auto big = bitmap->scaled(4, 4);
    // Column 0 of the result has its centre at 0.5 / 2 - 0.5 = -0.25 in source columns, beyond the
    // first pixel centre, so the edge pixel alone decides its colour.
    EXPECT_EQ(big->pixel(0, 0), C_Colors::RED);
    EXPECT_EQ(big->pixel(3, 0), C_Colors::GREEN);
    EXPECT_EQ(big->pixel(0, 3), C_Colors::BLUE);
    EXPECT_EQ(big->pixel(3, 3), C_Colors::WHITE);
    // Between red and green, a quarter of the way: smooth, not a copy of either.
    int64_t between = big->pixel(1, 0);
    // Column 1 lies at 1.5 / 2 - 0.5 = 0.25, which takes 0.75 × 255 ≈ 191 of red and 0.25 × 255 ≈
    // 64 of green.
    EXPECT_NEAR(C_Colors::red(between), 191, 1);
    EXPECT_NEAR(C_Colors::green(between), 64, 1);
}

TEST(Bitmap, TransparentPixelsDoNotBleedTheirColour) {
    auto bitmap = C_Bitmap::new_bitmap(32, 2, 1);
    bitmap->set_pixel(0, 0, C_Colors::RED);
    bitmap->set_pixel(1, 0, from_rgba(0, 255, 0, 0));  // invisible green
    auto one = bitmap->scaled(1, 1);
    // Alpha weights the colours, so the green counts 0 times and red stays full, while alpha
    // itself averages (255 + 0) / 2. Plain averaging would mix in half the green.
    EXPECT_EQ(C_Colors::red(one->pixel(0, 0)), 255);
    EXPECT_EQ(C_Colors::green(one->pixel(0, 0)), 0);
    EXPECT_NEAR(C_Colors::alpha(one->pixel(0, 0)), 128, 1);
}

TEST(Bitmap, ScaledIsCachedUntilThePixelsChange) {
    auto bitmap = numbered(40, 30);
    auto first = bitmap->scaled(10, 7);
    // An unchanged bitmap hands out the very object it made before, which comparing the references
    // proves.
    EXPECT_TRUE(bitmap->scaled(10, 7) == first);
    bitmap->set_pixel(0, 0, C_Colors::WHITE);
    auto second = bitmap->scaled(10, 7);
    EXPECT_FALSE(second == first);
    EXPECT_TRUE(bitmap->scaled(10, 7) == second);
    // Announcing a change is enough to drop the cached copy, even though no pixel differs.
    bitmap->changed();
    EXPECT_FALSE(bitmap->scaled(10, 7) == second);
    auto other_size = bitmap->scaled(12, 7);
    EXPECT_EQ(other_size->width(), 12);
    EXPECT_TRUE(bitmap->scaled(12, 7) == other_size);
}

TEST(Bitmap, ScaledSizesBelowOneBecomeOne) {
    auto tiny = numbered(4, 4)->scaled(0, -3);
    EXPECT_EQ(tiny->width(), 1);
    EXPECT_EQ(tiny->height(), 1);
}

// ---- Pixel access -------------------------------------------------------------------------

TEST(BitmapDirect, NewDirectDefaultsTo32Bits) {
    // Depth 0 gives 32 here, while new_bitmap turns 0 into 24.
    auto direct = C_Bitmap_direct::new_direct(0, 3, 2);
    EXPECT_EQ(direct->direct_bits, 32);
    EXPECT_EQ(direct->bits, 32);
    EXPECT_FALSE(direct->locked);
    EXPECT_EQ(C_Bitmap_direct::new_direct(24, 3, 2)->direct_bits, 24);
    EXPECT_TRUE(C_Bitmap_direct::new_direct(32, INT64_MAX, 2).is_none());
}

TEST(BitmapDirect, LockRowsDeliversBlueGreenRedAlpha) {
    auto direct = C_Bitmap_direct::new_direct(32, 2, 4);
    direct->set_pixel(1, 2, from_rgba(0x11, 0x22, 0x33, 0x44));
    // The row count stands before the first row, so this asks for two rows from row 1 on.
    direct->lock_rows(0, 2, 1);
    ASSERT_TRUE(direct->locked);
    EXPECT_EQ(direct->first_row, 1);
    EXPECT_EQ(direct->row_count, 2);
    // Two rows of two pixels with four bytes each. Row 2, pixel 1 then starts at (2 - 1) × 8 + 1 ×
    // 4 = 12, and the assertion stops the test before reads past a shorter array.
    ASSERT_EQ(direct->pixels.count(), 2 * 2 * 4);
    // Row 2, pixel 1 is the second row of the copy, second pixel.
    EXPECT_EQ(direct->pixels.get(12), 0x33);
    EXPECT_EQ(direct->pixels.get(13), 0x22);
    EXPECT_EQ(direct->pixels.get(14), 0x11);
    EXPECT_EQ(direct->pixels.get(15), 0x44);
}

TEST(BitmapDirect, UnlockWithWriteBackStoresThePixels) {
    auto direct = C_Bitmap_direct::new_direct(32, 2, 3);
    direct->lock_rows(0, 1, 2);
    direct->pixels.set(0, 0xFF);  // blue of pixel (0, 2)
    // Taken after the edit in the array but before unlocking, so the difference found below comes
    // from the write-back.
    uint64_t before = direct->generation();
    direct->unlock(true);
    EXPECT_FALSE(direct->locked);
    EXPECT_EQ(direct->row_count, 0);
    EXPECT_EQ(direct->pixel(0, 2), from_rgba(0, 0, 255, 255));
    EXPECT_NE(direct->generation(), before);
}

TEST(BitmapDirect, UnlockWithoutWriteBackDropsTheChanges) {
    auto direct = C_Bitmap_direct::new_direct(32, 2, 3);
    direct->lock(0);
    // Locking without a range delivers the whole height.
    ASSERT_EQ(direct->row_count, 3);
    direct->pixels.set(0, 0xFF);
    uint64_t before = direct->generation();
    direct->unlock(false);
    EXPECT_FALSE(direct->locked);
    EXPECT_EQ(direct->pixel(0, 0), C_Colors::BLACK);
    // Nothing reached the bitmap, so its generation must not pretend a change.
    EXPECT_EQ(direct->generation(), before);
}

TEST(BitmapDirect, LockRowsRefusesBadRanges) {
    auto direct = C_Bitmap_direct::new_direct(32, 2, 4);
    direct->lock_rows(0, 1, -1);
    EXPECT_FALSE(direct->locked);
    // Rows 2 to 4 are asked for, but the last row is 3. A range that does not fit is refused as a
    // whole, not shortened.
    direct->lock_rows(0, 3, 2);  // would pass the last row
    EXPECT_FALSE(direct->locked);
    direct->lock_rows(0, 0, 4);  // starts after the last row: no bytes to deliver
    EXPECT_FALSE(direct->locked);
    // First row plus count would overflow here, so the range check must not depend on that sum.
    direct->lock_rows(0, INT64_MAX, 1);
    EXPECT_FALSE(direct->locked);
}

TEST(BitmapDirect, CountZeroLocksToTheLastRow) {
    auto direct = C_Bitmap_direct::new_direct(32, 2, 5);
    direct->lock_rows(0, 0, 3);
    // Count 0 stands for the rest: 5 - 3 = 2 rows.
    EXPECT_TRUE(direct->locked);
    EXPECT_EQ(direct->first_row, 3);
    EXPECT_EQ(direct->row_count, 2);
    EXPECT_EQ(direct->pixels.count(), 2 * 2 * 4);
}

TEST(BitmapDirect, LockingTwiceKeepsTheFirstLock) {
    auto direct = C_Bitmap_direct::new_direct(32, 2, 5);
    direct->lock_rows(0, 1, 1);
    // The second request is ignored, so the first range and its array stay until unlock.
    direct->lock_rows(0, 2, 3);
    EXPECT_EQ(direct->first_row, 1);
    EXPECT_EQ(direct->row_count, 1);
}

TEST(BitmapDirect, ResizingUnlocksFirst) {
    auto direct = C_Bitmap_direct::new_direct(32, 2, 2);
    direct->lock(0);
    direct->pixels.set(2, 0xFF);  // red of pixel (0, 0)
    // The edit survives, so resizing must write the locked rows back while the old size still
    // applies.
    direct->set_size(3, 3);
    EXPECT_FALSE(direct->locked);
    EXPECT_EQ(direct->pixel(0, 0), C_Colors::RED);
}

TEST(BitmapDirect, DestroyingALockedBitmapUnlocksIt) {
    auto direct = C_Bitmap_direct::new_direct(32, 2, 2);
    direct->lock(0);
    Ref<C_Bitmap> as_bitmap = direct;
    // Destroying through one reference ends the object for the others too, whatever type they
    // have.
    as_bitmap->destroy();
    EXPECT_TRUE(direct.is_none());
    EXPECT_TRUE(as_bitmap.is_none());
}

TEST(BitmapDirect, UnlockThroughThePlainBitmap) {
    auto direct = C_Bitmap_direct::new_direct(32, 1, 1);
    direct->lock(0);
    direct->pixels.set(1, 0xFF);  // green
    Ref<C_Bitmap> as_bitmap = direct;
    ASSERT_TRUE(as_bitmap->locked);
    // The call goes through the base type, yet the bytes of the direct bitmap must be written
    // back.
    as_bitmap->unlock(true);
    EXPECT_FALSE(direct->locked);
    EXPECT_EQ(direct->pixel(0, 0), C_Colors::from_rgba(0, 255, 0, 255));
}

}  // namespace
}  // namespace quovex
