#pragma once
// Test images made on the spot, pixel comparisons, and the damage every decoder must survive.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "formats/animation.h"
#include "formats/codec_support.h"
#include "formats/gif.h"
#include "framework/bitmap.h"

namespace quovex::test_support {

// A smooth picture, so that lossy codecs stay close: red rises to the right, green
// downwards, blue with both. With `alpha`, alpha steps through 0…255 along each row.
inline Ref<C_Bitmap> gradient(int64_t width, int64_t height, bool alpha = false) {
    auto bitmap = C_Bitmap::new_bitmap(32, width, height);
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* p = bitmap->row(y);
        for (int64_t x = 0; x < width; ++x, p += 4) {
            int64_t r = x * 255 / std::max<int64_t>(width - 1, 1);
            int64_t g = y * 255 / std::max<int64_t>(height - 1, 1);
            p[0] = static_cast<uint8_t>((r + g) / 2);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(r);
            p[3] = alpha ? static_cast<uint8_t>(x * 37 + y * 11) : 255;
        }
    }
    bitmap->changed();
    return bitmap;
}

// Pixels no codec can predict, for tests that need the data spread evenly through a file.
inline Ref<C_Bitmap> noise(int64_t width, int64_t height, uint32_t seed) {
    auto bitmap = C_Bitmap::new_bitmap(32, width, height);
    std::mt19937 random(seed);
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* p = bitmap->row(y);
        for (int64_t x = 0; x < width * 4; ++x)
            p[x] = (x % 4 == 3) ? 255 : static_cast<uint8_t>(random());
    }
    bitmap->changed();
    return bitmap;
}

// The largest difference of any byte, alpha included; 256 when the sizes differ.
inline int max_difference(const Ref<C_Bitmap>& a, const Ref<C_Bitmap>& b) {
    if (a->width() != b->width() || a->height() != b->height()) return 256;
    int worst = 0;
    for (int64_t y = 0; y < a->height(); ++y)
        for (int64_t i = 0; i < a->stride(); ++i)
            worst = std::max(worst, std::abs(int{a->row(y)[i]} - int{b->row(y)[i]}));
    return worst;
}

// The mean difference of the colour bytes.
inline double mean_difference(const Ref<C_Bitmap>& a, const Ref<C_Bitmap>& b) {
    if (a->width() != b->width() || a->height() != b->height() || a->empty()) return 256;
    double sum = 0;
    for (int64_t y = 0; y < a->height(); ++y)
        for (int64_t i = 0; i < a->stride(); ++i)
            if (i % 4 != 3) sum += std::abs(int{a->row(y)[i]} - int{b->row(y)[i]});
    return sum / static_cast<double>(a->width() * a->height() * 3);
}

inline std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline const uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

inline int64_t size_of(const std::string& s) {
    return static_cast<int64_t>(s.size());
}

// B, G, R, A of one pixel as a 0xAARRGGBB word, which is how tests write expected pixels.
inline uint32_t argb(const Ref<C_Bitmap>& bitmap, int64_t x, int64_t y) {
    const uint8_t* p = bitmap->row(y) + x * 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The colour of a pixel as 0xRRGGBB, alpha left out.
inline uint32_t rgb_at(const Ref<C_Bitmap>& bitmap, int64_t x, int64_t y) {
    return argb(bitmap, x, y) & 0xFFFFFF;
}
inline uint32_t rgb_at(const Pixel_buffer& pixels, int64_t x, int64_t y) {
    const uint8_t* p = pixels.row(y) + x * 4;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The frames the animation reader of `extension` (".webp", ".jxl", ".avif") makes of `bytes`.
inline St_animation_frames animation_frames(const char* extension, const std::string& bytes,
                                            int64_t max_frames = C_Gif::kMaxFrames) {
    return decode_animation(Str(extension), bytes_of(bytes), size_of(bytes), max_frames, nullptr);
}

// Pixels as "RRGGBB" words, rows split by "/"; a pixel that is not opaque shows its alpha.
// Large bitmaps show only their size, so that a failure stays readable.
inline std::string describe(const Ref<C_Bitmap>& bitmap) {
    if (bitmap.is_none()) return "NONE";
    if (bitmap->width() * bitmap->height() > 256)
        return std::to_string(bitmap->width()) + " x " + std::to_string(bitmap->height());
    std::string out;
    for (int64_t y = 0; y < bitmap->height(); ++y) {
        if (y > 0) out += '/';
        const uint8_t* p = bitmap->row(y);
        for (int64_t x = 0; x < bitmap->width(); ++x, p += 4) {
            char word[16];
            std::snprintf(word, sizeof word, "%02X%02X%02X", p[2], p[1], p[0]);
            out += (x > 0 ? " " : "") + std::string(word);
            if (p[3] != 0xFF) {
                std::snprintf(word, sizeof word, ":%02X", p[3]);
                out += word;
            }
        }
    }
    return out;
}

// A file built byte by byte: little-endian fields by default, big-endian ones by name.
class Byte_builder {
public:
    Byte_builder& u8(uint32_t v) {
        bytes_ += static_cast<char>(v & 0xFF);
        return *this;
    }
    Byte_builder& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Byte_builder& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Byte_builder& be16(uint32_t v) { return u8(v >> 8).u8(v); }
    Byte_builder& be32(uint32_t v) { return be16(v >> 16).be16(v & 0xFFFF); }
    Byte_builder& text(const std::string& s) {
        bytes_ += s;
        return *this;
    }
    Byte_builder& zeros(size_t n) {
        bytes_.append(n, '\0');
        return *this;
    }
    const std::string& bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

using Decode = std::function<Ref<C_Bitmap>(const std::string& bytes)>;

// Feeds the decoder every cut of a good file (every length for small files, a few hundred
// evenly spaced otherwise) and a few hundred copies with bytes overwritten at random. Each
// must give NONE or a bitmap within the budget (damage to a header may well change the size);
// crashing, hanging or allocating without bound is what this is here to catch.
inline void survives_damage(const std::string& good, const Decode& decode) {
    auto check = [&](const std::string& bad, const char* what, size_t n) {
        auto bitmap = decode(bad);
        if (bitmap.is_none()) return;
        EXPECT_TRUE(within_pixel_budget(bitmap->width(), bitmap->height())) << what << " " << n;
    };
    size_t step = std::max<size_t>(1, good.size() / 300);
    for (size_t n = 0; n < good.size(); n += step) check(good.substr(0, n), "cut at", n);

    std::mt19937 random(20240611);
    for (size_t round = 0; round < 300; ++round) {
        std::string bad = good;
        size_t changes = 1 + random() % 8;
        for (size_t i = 0; i < changes; ++i) {
            size_t at = random() % bad.size();
            // Mostly near the start, where the headers and tables that drive allocation are.
            if (round % 2 == 0) at %= std::min<size_t>(bad.size(), 64);
            bad[at] = static_cast<char>(random());
        }
        check(bad, "damaged round", round);
    }
    check(std::string(1000, '\xFF'), "all 0xFF", 0);
    check(std::string(1000, '\0'), "all zero", 0);
}

// survives_damage for an animation reader: a damaged file gives the frames that decoded, or
// none, each of the animation's size and each with its delay.
inline void animation_survives_damage(
    const std::string& good,
    const std::function<St_animation_frames(const std::string&)>& frames_of) {
    survives_damage(good, [&](const std::string& bad) {
        St_animation_frames f = frames_of(bad);
        for (const auto& frame : f.frames) {
            EXPECT_EQ(frame.width, f.width);
            EXPECT_EQ(frame.height, f.height);
        }
        EXPECT_EQ(f.frames.size(), f.delays_ms.size());
        return C_Gif::from_frames(f.width, f.height, std::move(f.frames), f.delays_ms)
            ->frame_bitmap();
    });
}

// A GIF of one pixel of colour `r`, `g`, `b` (its table's first colour; the second is black).
inline std::string one_pixel_gif(uint8_t r, uint8_t g, uint8_t b) {
    std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), 0, 0, 0};
    // The picture: colour 0 in 2-bit codes (clear, 0, end).
    gif += std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 16);
    return gif;
}

}  // namespace quovex::test_support
