#include "framework/bitmap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/colors.h"
#include "native/memory.h"

namespace quovex {

static_assert(std::endian::native == std::endian::little,
              "a pixel word 0xAARRGGBB must lie in memory as the bytes B, G, R, A");

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

// Colours are 0xAABBGGRR, pixel words 0xAARRGGBB: swapping red and blue converts both ways.
constexpr uint32_t swap_red_blue(uint32_t v) {
    return (v & 0xFF00FF00) | (v & 0xFF) << 16 | ((v >> 16) & 0xFF);
}

// Clamps a size to at least 1 and checks the pair against the pixel budget.
bool budgeted(int64_t& width, int64_t& height) {
    width = std::max<int64_t>(width, 1);
    height = std::max<int64_t>(height, 1);
    return width <= C_Bitmap::kMaxPixels / height;
}

}  // namespace

int64_t C_Bitmap::normalised_bits(int64_t bits) {
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 15:
        case 16:
        case 24:
        case 32: return bits;
        case 0: return 24;  // the platform default on Linux
        default: return 32;
    }
}

Ref<C_Bitmap> C_Bitmap::new_bitmap(int64_t bits, int64_t width, int64_t height) {
    auto bitmap = create();
    bitmap->bits = normalised_bits(bits);
    if (!bitmap->allocate(width, height, true)) return {};
    return bitmap;
}

Pixel_buffer Pixel_buffer::uninitialised(int64_t width, int64_t height) {
    Pixel_buffer out;
    if (width < 1 || height < 1 || width > C_Bitmap::kMaxPixels / height) return out;
    try {
        out.pixels =
            std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(width * height));
    } catch (const std::bad_alloc&) {
        return out;
    }
    out.width = width;
    out.height = height;
    // A photo's pixels are tens of megabytes, written once from end to end.
    native::prefer_huge_pages(out.pixels.get(), static_cast<size_t>(width * height) * 4);
    return out;
}

Pixel_buffer Pixel_buffer::black(int64_t width, int64_t height) {
    Pixel_buffer out = uninitialised(width, height);
    out.fill_black_from(0);
    return out;
}

void Pixel_buffer::fill_black_from(int64_t first_row) {
    if (empty() || first_row >= height) return;
    first_row = std::max<int64_t>(first_row, 0);
    std::fill(pixels.get() + first_row * width, pixels.get() + width * height, kOpaqueBlack);
}

Ref<C_Bitmap> C_Bitmap::adopt(Pixel_buffer&& buffer) {
    if (buffer.empty() || buffer.width > kMaxPixels / buffer.height) return {};
    auto bitmap = create();
    bitmap->bits = 32;
    bitmap->pixels_ = std::move(buffer.pixels);
    bitmap->width_ = buffer.width;
    bitmap->height_ = buffer.height;
    buffer = Pixel_buffer{};
    bitmap->changed();
    return bitmap;
}

Pixel_buffer C_Bitmap::take_pixels() {
    Pixel_buffer out;
    if (is_none() || empty()) return out;
    if (locked) unlock(true);
    out.width = width_;
    out.height = height_;
    out.pixels = std::move(pixels_);
    width_ = height_ = 0;
    changed();
    return out;
}

bool C_Bitmap::allocate(int64_t width, int64_t height, bool black) {
    if (is_none() || !budgeted(width, height)) return false;
    int64_t n = width * height;
    std::unique_ptr<uint32_t[]> storage;
    try {
        storage = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (black) std::fill_n(storage.get(), n, kOpaqueBlack);
    pixels_ = std::move(storage);
    width_ = width;
    height_ = height;
    changed();
    return true;
}

Ref<C_Bitmap> C_Bitmap::blank(int64_t width, int64_t height) const {
    auto bitmap = create();
    bitmap->bits = bits;
    bitmap->display_colours = display_colours;
    if (!bitmap->allocate(width, height, false)) return {};
    return bitmap;
}

rect C_Bitmap::size() const {
    return {0, 0, static_cast<double>(width_), static_cast<double>(height_)};
}

void C_Bitmap::set_size(int64_t width, int64_t height) {
    if (is_none() || !budgeted(width, height)) return;
    if (width == width_ && height == height_) return;
    if (locked) unlock(true);  // the locked rows belong to the old size
    std::unique_ptr<uint32_t[]> old = std::move(pixels_);
    int64_t old_width = width_, old_height = height_;
    if (!allocate(width, height, true)) {
        pixels_ = std::move(old);
        return;
    }
    int64_t keep_width = std::min(width, old_width), keep_height = std::min(height, old_height);
    for (int64_t y = 0; y < keep_height; ++y)
        std::copy_n(old.get() + y * old_width, keep_width, pixels_.get() + y * width);
}

uint8_t* C_Bitmap::data() {
    return empty() ? nullptr : reinterpret_cast<uint8_t*>(pixels_.get());
}

const uint8_t* C_Bitmap::data() const {
    return empty() ? nullptr : reinterpret_cast<const uint8_t*>(pixels_.get());
}

uint8_t* C_Bitmap::row(int64_t y) {
    if (y < 0 || y >= height_) return nullptr;
    return reinterpret_cast<uint8_t*>(pixels_.get() + y * width_);
}

const uint8_t* C_Bitmap::row(int64_t y) const {
    if (y < 0 || y >= height_) return nullptr;
    return reinterpret_cast<const uint8_t*>(pixels_.get() + y * width_);
}

void C_Bitmap::changed() {
    ++generation_;
    if (!scaled_.is_none()) scaled_ = Ref<C_Bitmap>();  // frees its memory at once
}

int64_t C_Bitmap::pixel(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return C_Colors::from_bits(swap_red_blue(pixels_[y * width_ + x]));
}

void C_Bitmap::set_pixel(int64_t x, int64_t y, int64_t color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[y * width_ + x] = swap_red_blue(C_Colors::bits_of(color));
    changed();
}

void C_Bitmap::fill(int64_t color) {
    if (empty()) return;
    std::fill_n(pixels_.get(), width_ * height_, swap_red_blue(C_Colors::bits_of(color)));
    changed();
}

namespace {

// Floor modulo, so that any multiple of 90 works, also below -360; -1 for any other angle.
int64_t quarter_turn(int64_t angle) {
    int64_t turn = (angle % 360 + 360) % 360;
    return turn % 90 == 0 ? turn : -1;
}

// Copies the w × h pixels of `src` into `dst` mirrored, then turned clockwise by `turn` (0,
// 90, 180 or 270); `dst` has the turned size.
void turn_pixels(const uint32_t* src, int64_t w, int64_t h, uint32_t* dst, bool flip_horizontal,
                 bool flip_vertical, int64_t turn) {
    // The flips apply first, in the source's own orientation, then the clockwise turn. Walking
    // backwards, a destination pixel (dx, dy) comes from the unturned pixel (fx, fy), which
    // comes from the unflipped source pixel. The whole mapping is affine, so its value at the
    // origin and its two steps drive the copy loop.
    auto source_of = [&](int64_t dx, int64_t dy) {
        int64_t fx = dx, fy = dy;
        if (turn == 90) fx = dy, fy = h - 1 - dx;
        if (turn == 180) fx = w - 1 - dx, fy = h - 1 - dy;
        if (turn == 270) fx = w - 1 - dy, fy = dx;
        int64_t x = flip_horizontal ? w - 1 - fx : fx;
        int64_t y = flip_vertical ? h - 1 - fy : fy;
        return y * w + x;
    };
    int64_t origin = source_of(0, 0);
    int64_t step_x = source_of(1, 0) - origin, step_y = source_of(0, 1) - origin;
    bool sideways = turn == 90 || turn == 270;
    int64_t out_w = sideways ? h : w, out_h = sideways ? w : h;

    // Tiles keep the column-wise reads of a quarter turn within the cache.
    constexpr int64_t kTile = 64;
    for (int64_t ty = 0; ty < out_h; ty += kTile) {
        for (int64_t tx = 0; tx < out_w; tx += kTile) {
            int64_t x_end = std::min(tx + kTile, out_w), y_end = std::min(ty + kTile, out_h);
            for (int64_t dy = ty; dy < y_end; ++dy) {
                int64_t s = origin + dy * step_y + tx * step_x;
                uint32_t* d = dst + dy * out_w;
                for (int64_t dx = tx; dx < x_end; ++dx, s += step_x) d[dx] = src[s];
            }
        }
    }
}

}  // namespace

Ref<C_Bitmap> C_Bitmap::rotated(bool flip_horizontal, bool flip_vertical, int64_t angle) const {
    if (empty()) return {};
    int64_t turn = quarter_turn(angle);
    if (turn < 0) return {};
    bool sideways = turn == 90 || turn == 270;
    auto out = blank(sideways ? height_ : width_, sideways ? width_ : height_);
    if (out.is_none()) return out;
    turn_pixels(pixels_.get(), width_, height_, out->pixels_.get(), flip_horizontal, flip_vertical,
                turn);
    return out;
}

Pixel_buffer rotated_pixels(const Pixel_buffer& source, bool flip_horizontal, bool flip_vertical,
                            int64_t angle) {
    int64_t turn = quarter_turn(angle);
    if (source.empty() || turn < 0) return {};
    bool sideways = turn == 90 || turn == 270;
    Pixel_buffer out = Pixel_buffer::uninitialised(sideways ? source.height : source.width,
                                                   sideways ? source.width : source.height);
    if (out.empty()) return out;
    turn_pixels(source.pixels.get(), source.width, source.height, out.pixels.get(), flip_horizontal,
                flip_vertical, turn);
    return out;
}

Ref<C_Bitmap> C_Bitmap::copy() const {
    if (empty()) return {};
    auto out = blank(width_, height_);
    if (!out.is_none()) std::copy_n(pixels_.get(), width_ * height_, out->pixels_.get());
    return out;
}

Ref<C_Bitmap> C_Bitmap::inverted() const {
    if (empty()) return {};
    auto out = blank(width_, height_);
    if (out.is_none()) return out;
    const uint32_t* src = pixels_.get();
    uint32_t* dst = out->pixels_.get();
    for (int64_t i = 0, n = width_ * height_; i < n; ++i) dst[i] = src[i] ^ 0x00FFFFFF;
    return out;
}

// Scaling. Separable: each destination row is a weighted sum of a few source rows, kept in
// 16-bit channels, which is then resampled across. Weights are fixed point and sum to exactly
// kOne per destination pixel, so a flat colour stays exactly flat.

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kOne = 1 << kWeightBits;
// Fractional bits of the rows summed down, see Row_resampler.
constexpr int kRowBits = 7;
constexpr int kOutShift = kWeightBits + kRowBits;

uint8_t to_byte(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// Which source pixels make up each destination pixel along one axis, and how much each counts.
struct Taps {
    std::vector<int32_t> first, count, offset;  // per destination pixel
    std::vector<int32_t> weight;
};

Taps make_taps(int64_t src, int64_t dst) {
    Taps taps;
    taps.first.resize(dst);
    taps.count.resize(dst);
    taps.offset.resize(dst);
    std::vector<double> w;
    std::vector<int32_t> fixed;
    double ratio = static_cast<double>(src) / static_cast<double>(dst);
    for (int64_t i = 0; i < dst; ++i) {
        int64_t first = i;
        w.clear();
        if (src == dst) {
            w.push_back(1);
        } else if (dst < src) {
            // Area averaging: the destination pixel covers [a, b) of the source, and every
            // source pixel counts with the part of it inside. A plain bilinear shrink would
            // skip pixels and turn fine patterns into moiré.
            double a = static_cast<double>(i) * ratio, b = static_cast<double>(i + 1) * ratio;
            first = static_cast<int64_t>(a);
            int64_t end = std::min<int64_t>(src, static_cast<int64_t>(std::ceil(b)));
            for (int64_t k = first; k < end; ++k)
                w.push_back(std::min(b, k + 1.0) - std::max(a, static_cast<double>(k)));
        } else {
            // Bilinear between the two source centres around the destination centre; clamped
            // at the borders so that the outermost pixels keep their colour.
            double pos = (static_cast<double>(i) + 0.5) * ratio - 0.5;
            if (pos <= 0) {
                first = 0;
                w.push_back(1);
            } else if (pos >= static_cast<double>(src - 1)) {
                first = src - 1;
                w.push_back(1);
            } else {
                first = static_cast<int64_t>(pos);
                double f = pos - static_cast<double>(first);
                w.push_back(1 - f);
                w.push_back(f);
            }
        }
        double total = 0;
        for (double v : w) total += v;
        fixed.clear();
        for (double v : w) fixed.push_back(static_cast<int32_t>(std::lround(v / total * kOne)));
        // Slivers that round to nothing are dropped, so they cost no work.
        while (fixed.size() > 1 && fixed.back() == 0) fixed.pop_back();
        while (fixed.size() > 1 && fixed.front() == 0) {
            fixed.erase(fixed.begin());
            ++first;
        }
        int32_t sum = 0;
        for (int32_t v : fixed) sum += v;
        *std::max_element(fixed.begin(), fixed.end()) += kOne - sum;
        taps.first[i] = static_cast<int32_t>(first);
        taps.count[i] = static_cast<int32_t>(fixed.size());
        taps.offset[i] = static_cast<int32_t>(taps.weight.size());
        taps.weight.insert(taps.weight.end(), fixed.begin(), fixed.end());
    }
    return taps;
}

bool has_transparency(const uint8_t* bytes, int64_t pixels) {
    for (int64_t i = 3; i < pixels * 4; i += 4)
        if (bytes[i] != 255) return true;
    return false;
}

// Adds weight × row to sum. Working on fixed blocks in local arrays lets the compiler turn
// the inner loop into vector code at -O2, where it only vectorises loops of known length that
// need no check for overlapping memory.
void add_row(int32_t* sum, const uint8_t* row, int64_t n, int32_t weight) {
    constexpr int64_t kBlock = 16;
    int64_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        int32_t acc[kBlock];
        uint8_t in[kBlock];
        std::memcpy(acc, sum + i, sizeof acc);
        std::memcpy(in, row + i, sizeof in);
        for (int64_t j = 0; j < kBlock; ++j) acc[j] += weight * in[j];
        std::memcpy(sum + i, acc, sizeof acc);
    }
    for (; i < n; ++i) sum[i] += weight * row[i];
}

// column = sum with kRowBits fractional bits, in blocks as add_row.
void narrow(const int32_t* sum, uint16_t* column, int64_t n) {
    constexpr int64_t kBlock = 16;
    constexpr int kShift = kWeightBits - kRowBits;
    int64_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        int32_t in[kBlock];
        uint16_t out[kBlock];
        std::memcpy(in, sum + i, sizeof in);
        for (int64_t j = 0; j < kBlock; ++j)
            out[j] = static_cast<uint16_t>((in[j] + (1 << (kShift - 1))) >> kShift);
        std::memcpy(column + i, out, sizeof out);
    }
    for (; i < n; ++i) column[i] = static_cast<uint16_t>((sum[i] + (1 << (kShift - 1))) >> kShift);
}

// As add_row with the colour weighted by alpha too, so that the colour of invisible pixels
// does not bleed into the edges of visible ones.
void add_row_premultiplied(int32_t* sum, const uint8_t* row, int64_t n, int32_t weight) {
    for (int64_t i = 0; i < n; i += 4) {
        int32_t a = row[i + 3];
        for (int64_t c = 0; c < 3; ++c) sum[i + c] += weight * a * row[i + c];
        sum[i + 3] += weight * a;
    }
}

// A destination row: the source rows combined down into `column`, then resampled across.
// Straight sums keep kRowBits fractional bits in 16 bits (255 << 7 fits). A premultiplied
// colour sum down reaches kOne × 255 × 255 < 2^31 and is kept as a multiple of colour × alpha,
// at most 65025, which fits 16 bits without fractional bits. Either way the sum across,
// kOne × 65535 at most, stays below 2^31.
// Rows of a plain buffer as the resampler reads them.
struct Buffer_rows {
    const Pixel_buffer& b;
    int64_t width() const { return b.width; }
    const uint8_t* row(int64_t y) const { return b.row(y); }
};

template <class Source>
class Row_resampler {
public:
    Row_resampler(const Source& source, const Taps& across, bool premultiplied)
        : source_(source),
          across_(across),
          premultiplied_(premultiplied),
          sum_(source.width() * 4),
          column_(source.width() * 4) {}

    void run(const int32_t* weights, int64_t first, int64_t count, uint8_t* out) {
        std::fill(sum_.begin(), sum_.end(), 0);
        int64_t n = static_cast<int64_t>(sum_.size());
        for (int64_t k = 0; k < count; ++k) {
            const uint8_t* row = source_.row(first + k);
            if (premultiplied_)
                add_row_premultiplied(sum_.data(), row, n, weights[k]);
            else
                add_row(sum_.data(), row, n, weights[k]);
        }
        if (premultiplied_) {
            constexpr int kAlphaShift = kWeightBits - kRowBits;
            for (int64_t i = 0; i < n; i += 4) {
                for (int64_t c = 0; c < 3; ++c)
                    column_[i + c] = static_cast<uint16_t>(
                        (sum_[i + c] + (1 << (kWeightBits - 1))) >> kWeightBits);
                column_[i + 3] =
                    static_cast<uint16_t>((sum_[i + 3] + (1 << (kAlphaShift - 1))) >> kAlphaShift);
            }
            across<true>(out);
        } else {
            narrow(sum_.data(), column_.data(), n);
            across<false>(out);
        }
    }

private:
    template <bool kPremultiplied>
    void across(uint8_t* out) const {
        constexpr int32_t kHalf = 1 << (kOutShift - 1);
        for (size_t x = 0; x < across_.first.size(); ++x) {
            const uint16_t* p = column_.data() + static_cast<int64_t>(across_.first[x]) * 4;
            const int32_t* w = across_.weight.data() + across_.offset[x];
            int32_t b = 0, g = 0, r = 0, a = 0;
            for (int32_t k = 0, n = across_.count[x]; k < n; ++k, p += 4) {
                b += w[k] * p[0];
                g += w[k] * p[1];
                r += w[k] * p[2];
                a += w[k] * p[3];
            }
            uint8_t* o = out + x * 4;
            o[3] = to_byte((a + kHalf) >> kOutShift);
            if constexpr (kPremultiplied) {
                // Colour × alpha with kWeightBits fractional bits over alpha with kOutShift:
                // the quotient, shifted by the difference, is the colour.
                int64_t alpha = a;
                o[0] = alpha <= 0 ? 0 : to_byte(((int64_t{b} << kRowBits) + alpha / 2) / alpha);
                o[1] = alpha <= 0 ? 0 : to_byte(((int64_t{g} << kRowBits) + alpha / 2) / alpha);
                o[2] = alpha <= 0 ? 0 : to_byte(((int64_t{r} << kRowBits) + alpha / 2) / alpha);
            } else {
                o[0] = to_byte((b + kHalf) >> kOutShift);
                o[1] = to_byte((g + kHalf) >> kOutShift);
                o[2] = to_byte((r + kHalf) >> kOutShift);
            }
        }
    }

    const Source& source_;
    const Taps& across_;
    bool premultiplied_;
    std::vector<int32_t> sum_;
    std::vector<uint16_t> column_;
};

// Down first, then across: the pass down reads the source in long straight runs that
// vectorise, and leaves the per-pixel gathering across to rows already reduced in number.
template <class Source, class Out>
void resample_rows(const Source& source, int64_t source_height, bool premultiplied, Out& out,
                   int64_t out_width, int64_t out_height) {
    Taps across = make_taps(source.width(), out_width);
    Taps down = make_taps(source_height, out_height);
    Row_resampler<Source> rows(source, across, premultiplied);
    for (int64_t y = 0; y < out_height; ++y)
        rows.run(down.weight.data() + down.offset[y], down.first[y], down.count[y], out.row(y));
}

void resample(const C_Bitmap& source, C_Bitmap& out) {
    bool premultiplied =
        source.bits == 32 && has_transparency(source.data(), source.width() * source.height());
    resample_rows(source, source.height(), premultiplied, out, out.width(), out.height());
}

}  // namespace

Pixel_buffer scaled_pixels(const Pixel_buffer& source, int64_t width, int64_t height) {
    if (source.empty()) return {};
    // Every row is written whole below.
    Pixel_buffer out =
        Pixel_buffer::uninitialised(std::max<int64_t>(width, 1), std::max<int64_t>(height, 1));
    if (out.empty()) return out;
    Buffer_rows rows{source};
    bool premultiplied = has_transparency(reinterpret_cast<const uint8_t*>(source.pixels.get()),
                                          source.width * source.height);
    resample_rows(rows, source.height, premultiplied, out, out.width, out.height);
    return out;
}

void C_Bitmap::keep_scaled(const Ref<C_Bitmap>& sized) {
    if (is_none() || empty() || sized.is_none() || sized->empty()) return;
    scaled_ = sized;
    scaled_generation_ = generation_;
}

Ref<C_Bitmap> C_Bitmap::scaled(int64_t width, int64_t height) const {
    if (empty()) return {};
    width = std::max<int64_t>(width, 1);
    height = std::max<int64_t>(height, 1);
    if (width == width_ && height == height_) return Ref<C_Bitmap>(const_cast<C_Bitmap*>(this));
    if (!scaled_.is_none() && scaled_generation_ == generation_ && scaled_->width_ == width &&
        scaled_->height_ == height)
        return scaled_;
    auto out = blank(width, height);
    if (out.is_none()) return out;
    resample(*this, *out);
    scaled_ = out;
    scaled_generation_ = generation_;
    return out;
}

// Pixel access.

Ref<C_Bitmap_direct> C_Bitmap_direct::new_direct(int64_t bits, int64_t width, int64_t height) {
    auto bitmap = create();
    bitmap->direct_bits = bits == 0 ? 32 : bits;
    bitmap->bits = normalised_bits(bitmap->direct_bits);
    if (!bitmap->allocate(width, height, true)) return {};
    return bitmap;
}

void C_Bitmap_direct::lock(int64_t mode) {
    lock_rows(mode, 0, 0);
}

void C_Bitmap_direct::lock_rows(int64_t /*mode*/, int64_t count, int64_t first) {
    if (locked || first < 0 || empty()) return;
    if (count <= 0) count = height() - first;
    if (count <= 0 || count > height() - first) return;
    // The storage already is B, G, R, A, so the copy is a single block.
    const uint8_t* begin = row(first);
    pixels.items().assign(begin, begin + count * stride());
    first_row = first;
    row_count = count;
    locked = true;
}

void C_Bitmap_direct::unlock(bool write_back) {
    if (!locked) return;
    if (write_back) {
        // The caller may have resized `pixels`; only whole rows that still fit go back.
        int64_t rows = std::min(row_count, pixels.count() / stride());
        if (rows > 0) std::memcpy(row(first_row), pixels.items().data(), rows * stride());
        changed();
    }
    locked = false;
    row_count = 0;
    // The copy can be as large as the image; it is of no use once unlocked.
    pixels.clear();
    pixels.items().shrink_to_fit();
}

void C_Bitmap_direct::finalize() {
    // Nothing can see the pixels after this, so nothing needs writing back.
    if (locked) unlock(false);
    C_Bitmap::finalize();
}

}  // namespace quovex
