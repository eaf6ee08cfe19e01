#pragma once
// Off-screen raster images in the program's one pixel layout: 32-bit pixels whose bytes are
// blue, green, red, alpha, rows one after another without padding (stride = width × 4).
// Decoders write straight into the rows and native/ wraps them for drawing without copying.

#include <cstdint>
#include <memory>

#include "framework/geometry.h"
#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"

namespace quovex {

QUOVEX_ENUM(rgba_order, R_G_B, B_G_R)

class C_Canvas;

// Pixels with no object around them: what a decoder on a worker thread hands back. Plain data,
// so it may move between threads, which counted objects may not. Same layout as C_Bitmap's
// rows (B, G, R, A, no padding); empty when `pixels` is null.
struct Pixel_buffer {
    int64_t width = 0, height = 0;
    std::unique_ptr<uint32_t[]> pixels;

    bool empty() const { return !pixels || width <= 0 || height <= 0; }
    int64_t bytes() const { return empty() ? 0 : width * height * 4; }
    uint8_t* row(int64_t y) { return reinterpret_cast<uint8_t*>(pixels.get() + y * width); }
    const uint8_t* row(int64_t y) const {
        return reinterpret_cast<const uint8_t*>(pixels.get() + y * width);
    }
    // Opaque black pixels of that size, or an empty buffer outside the budget or memory.
    static Pixel_buffer black(int64_t width, int64_t height);
    // The same with the pixels left as they come, for a decoder that writes every row (or
    // blackens the rest with fill_black_from).
    static Pixel_buffer uninitialised(int64_t width, int64_t height);
    void fill_black_from(int64_t first_row);
};

// An empty bitmap (NONE, or one never given a size) is the universal value for "nothing
// loaded"; every other bitmap is at least 1 × 1.
// The buffer resampled as C_Bitmap::scaled does (area averaging to shrink), for any thread.
[[nodiscard]] Pixel_buffer scaled_pixels(const Pixel_buffer& source, int64_t width, int64_t height);

// The buffer mirrored, then turned clockwise by `angle` degrees, as C_Bitmap::rotated does, for
// any thread; empty when the angle is no multiple of 90 or memory runs out.
[[nodiscard]] Pixel_buffer rotated_pixels(const Pixel_buffer& source, bool flip_horizontal,
                                          bool flip_vertical, int64_t angle);

class C_Bitmap : public Zant_class<C_Bitmap> {
public:
    // 2^28 pixels, 1 GiB of pixel memory: larger than any photo a camera takes, small enough
    // that a hostile header cannot make us try to allocate tens of gigabytes.
    static constexpr int64_t kMaxPixels = int64_t{1} << 28;

    // The depth asked for, normalised: 1, 4, 8, 15, 16, 24 and 32 are kept, 0 (the platform
    // default) becomes 24, anything else 32. The pixels are stored at 32 bits whatever it
    // says; below 32 the alpha byte means nothing to drawing.
    int64_t bits = 32;
    // Pixel access (C_Bitmap_direct) is active; drawing must unlock first.
    bool locked = false;
    // The colours were converted for the monitor (its profile, not sRGB): fit to be shown, not
    // to be written out. Turned, mirrored, inverted and scaled copies keep the mark.
    bool display_colours = false;

    // A bitmap of opaque black pixels. Sizes below 1 become 1; a size above kMaxPixels gives
    // NONE.
    static Ref<C_Bitmap> new_bitmap(int64_t bits, int64_t width, int64_t height);
    static int64_t normalised_bits(int64_t bits);
    // A 32-bit bitmap that takes over the buffer's pixels without copying; NONE when empty.
    static Ref<C_Bitmap> adopt(Pixel_buffer&& buffer);
    // Hands the pixels over and leaves this bitmap empty.
    [[nodiscard]] Pixel_buffer take_pixels();

    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    int64_t stride() const { return width_ * 4; }
    bool empty() const { return width_ == 0; }
    // (0, 0, width, height).
    rect size() const;
    // Values below 1 become 1. The top-left pixels that fit are kept, new pixels are opaque
    // black. A size above kMaxPixels is refused and the bitmap keeps its size.
    void set_size(int64_t width, int64_t height);

    // The pixel bytes; nullptr for an empty bitmap or a row out of range. Whoever writes
    // through them calls changed() afterwards.
    uint8_t* data();
    const uint8_t* data() const;
    uint8_t* row(int64_t y);
    const uint8_t* row(int64_t y) const;

    // Counts changes to the pixels, so that derived images (the scaled cache, a native
    // wrapper) know when to rebuild. Every operation here that alters pixels calls changed().
    uint64_t generation() const { return generation_; }
    void changed();

    // One pixel as a colour 0xAABBGGRR (see colors.h); out of range reads 0 and writes nothing.
    int64_t pixel(int64_t x, int64_t y) const;
    void set_pixel(int64_t x, int64_t y, int64_t color);
    void fill(int64_t color);

    // Mirrored, then turned clockwise by `angle` degrees, which after (angle + 360) mod 360
    // must be 0, 90, 180 or 270 (else NONE). Pixels are copied exactly.
    [[nodiscard]] Ref<C_Bitmap> rotated(bool flip_horizontal, bool flip_vertical,
                                        int64_t angle) const;
    [[nodiscard]] Ref<C_Bitmap> copy() const;
    // Colour bytes become 255 minus their value; alpha is kept.
    [[nodiscard]] Ref<C_Bitmap> inverted() const;
    // The image resampled for drawing at `width` × `height`: area averaging along an axis that
    // shrinks, bilinear along one that grows. The same size gives this bitmap itself. The last
    // result is cached until the size asked for or the pixels change, so repaints at one zoom
    // only blit; treat it as read-only.
    [[nodiscard]] Ref<C_Bitmap> scaled(int64_t width, int64_t height) const;
    // Takes `sized` as the cached result of scaled() for its size: a resampling done elsewhere
    // (a decoding worker) so that the first draw at that size only copies.
    void keep_scaled(const Ref<C_Bitmap>& sized);

    // Leaves pixel access; only C_Bitmap_direct has any to leave.
    virtual void unlock(bool /*write_back*/) {}

    // Drawing, defined with the canvas. canvas() is created on first use and unlocks first.
    Ref<C_Canvas> canvas();
    void draw(const Ref<C_Canvas>& canvas, point at);
    void stretch_draw(const Ref<C_Canvas>& canvas, rect dest);

protected:
    // Gives the bitmap its pixels (opaque black when `black`, else undefined); false when the
    // size is over the budget or memory runs out.
    bool allocate(int64_t width, int64_t height, bool black);
    // A new bitmap of this one's depth with uninitialised pixels, or NONE.
    Ref<C_Bitmap> blank(int64_t width, int64_t height) const;

private:
    // 32-bit words so that whole pixels can be moved at once; byte access goes through
    // data() and row(), which may alias any object.
    std::unique_ptr<uint32_t[]> pixels_;
    int64_t width_ = 0;
    int64_t height_ = 0;
    uint64_t generation_ = 0;
    Ref<C_Canvas> canvas_;
    mutable Ref<C_Bitmap> scaled_;
    mutable uint64_t scaled_generation_ = 0;
};

// Raw access to the pixels: lock copies rows out into `pixels`, unlock copies them back.
// Rows are always delivered in the one layout, 32-bit B, G, R, A, width × 4 bytes each.
class C_Bitmap_direct : public Zant_class<C_Bitmap_direct, C_Bitmap> {
public:
    DynAByte pixels;
    int64_t first_row = 0;
    int64_t row_count = 0;
    // The depth asked for (0 becomes 32); the delivered rows are 32-bit whatever it says.
    int64_t direct_bits = 32;

    static Ref<C_Bitmap_direct> new_direct(int64_t bits, int64_t width, int64_t height);

    // `mode` is accepted for callers that pass one and has no effect.
    void lock(int64_t mode);
    // Nothing when already locked or `first` < 0; first + count must not pass the last row,
    // and a count ≤ 0 means up to the last row.
    void lock_rows(int64_t mode, int64_t count, int64_t first);
    void unlock(bool write_back) override;
    void finalize() override;
};

}  // namespace quovex
