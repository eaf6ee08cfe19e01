#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formats/heif.h"
#include "formats/image_files.h"
#include "framework/colors.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_HEIF
#include <libheif/heif.h>
#endif

namespace quovex {
namespace {

#ifdef QUOVEX_HAVE_HEIF

constexpr int kWidth = 64, kHeight = 48;
// Left half red, right half blue: large flat areas, which HEVC and AV1 keep close.
uint32_t colour_at(int x) {
    return x < kWidth / 2 ? 0xFF0000u : 0x0000FFu;
}

heif_error append(heif_context*, const void* data, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A file written by libheif's own encoder for the format; "" when this libheif has none.
std::string encoded(heif_compression_format format) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    std::string bytes;
    if (heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_image* image = nullptr;
        heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          &image);
        heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8);
        int stride = 0;
        uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    rows[y * stride + x * 3 + c] =
                        static_cast<uint8_t>(colour_at(x) >> (16 - 8 * c));
        heif_image_handle* handle = nullptr;
        if (heif_context_encode_image(context, image, encoder, nullptr, &handle).code ==
            heif_error_Ok) {
            heif_writer writer{1, append};
            heif_context_write(context, &writer, &bytes);
            heif_image_handle_release(handle);
        }
        heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return bytes;
}

Ref<C_Bitmap> decode(const std::string& bytes) {
    return C_Bitmap::adopt(
        C_Heif::decode_pixels(test_support::bytes_of(bytes), test_support::size_of(bytes)));
}

TEST(Heif, HeicAndAvifOpenWithTheirSizeAndPixels) {
    test_support::Temp_dir dir;
    struct Case {
        const char* name;
        heif_compression_format format;
    } cases[] = {{"photo.heic", heif_compression_HEVC}, {"photo.avif", heif_compression_AV1}};
    for (const auto& c : cases) {
        std::string bytes = encoded(c.format);
        if (bytes.empty()) {
            ADD_FAILURE() << "libheif has no encoder for " << c.name;
            continue;
        }
        Ref<C_Bitmap> shown = load_bitmap_file(Str(dir.write(c.name, bytes)), reduce_size::FULL);
        ASSERT_FALSE(shown.is_none()) << c.name;
        EXPECT_EQ(shown->width(), kWidth) << c.name;
        EXPECT_EQ(shown->height(), kHeight) << c.name;
        for (int x : {8, 56}) {
            uint32_t got = test_support::argb(shown, x, kHeight / 2);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                            static_cast<int>((colour_at(x) >> shift) & 0xFF), 12)
                    << c.name << " at " << x;
            EXPECT_EQ(got >> 24, 0xFFu) << c.name;
        }
        test_support::survives_damage(bytes, decode);
    }
    EXPECT_TRUE(decode("").is_none());
    EXPECT_TRUE(decode("....ftypheic but nothing else").is_none());
}

#else

TEST(Heif, WithoutLibheifNothingDecodes) {
    EXPECT_FALSE(C_Heif::available());
}

#endif

}  // namespace
}  // namespace quovex
