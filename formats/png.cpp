#include "formats/png.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "formats/colour_profile.h"
#include "formats/orientation.h"
#include "formats/probe.h"
#include "runtime/memory_stream.h"

namespace quovex {

namespace {

constexpr size_t kImageDataPiece = 1024;
// Deflate gives at most 258 bytes for a match of two bits or so: 1032 bytes of rows per byte
// of the file, whatever its chunks hold.
constexpr int64_t kMaxInflateRatio = 1032;

// libpng's errors come here and must not return; the jump goes back to the setjmp of the
// stage that called the library. Everything the jump crosses is plain C data: the bitmap
// reference lives in the caller's frame, outside the setjmp scope.
[[noreturn]] void jump_out(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Warnings (bad ancillary chunks and the like) are no news for a viewer.
void stay_quiet(png_structp, png_const_charp) {}

struct Byte_source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// Running out of data is an error like any other, so a cut file stops where it ends.
void read_bytes(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<Byte_source*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "cut short");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

struct Decoder {
    png_structp png;
    png_infop info;
    Byte_source source;
    int64_t rows_done;
    bool interlaced;
    bool complete;              // read to the end chunk
    int64_t orientation;        // of an eXIf chunk before the image data
    std::vector<uint8_t>* icc;  // the iCCP chunk's profile, inflated
    bool srgb;                  // an sRGB chunk
    double gamma;               // of a gAMA chunk, 0 without one
    bool have_primaries;        // a cHRM chunk
    Chromaticities primaries;
};

// Tools that mean sRGB and write no sRGB chunk write gAMA 1/2.2, often with sRGB's cHRM; such
// a file is shown as sRGB, which it is meant to be, and costs nothing extra.
bool means_srgb(const Decoder& d) {
    auto near = [](double a, double b, double by) { return a > b - by && a < b + by; };
    if (!near(d.gamma, 1 / 2.2, 0.005)) return false;
    if (!d.have_primaries) return true;
    const Chromaticities& c = d.primaries;
    const double srgb[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    const double got[8] = {c.white[0], c.white[1], c.red[0],  c.red[1],
                           c.green[0], c.green[1], c.blue[0], c.blue[1]};
    for (int i = 0; i < 8; ++i)
        if (!near(got[i], srgb[i], 0.01)) return false;
    return true;
}

// As browsers read the colour chunks: an sRGB chunk wins over everything; else an embedded
// profile; else gAMA, with the primaries of cHRM when there are some (cHRM alone says too
// little to act on).
void convert_colours(const Decoder& d, Pixel_buffer& out) {
    if (d.srgb) return;
    if (!d.icc->empty()) {
        convert_to_srgb(out, *d.icc);
    } else if (d.gamma > 0 && !means_srgb(d)) {
        convert_gamma_to_srgb(out, d.gamma, d.have_primaries ? &d.primaries : nullptr);
    }
}

bool run_decoder(Decoder& d, Pixel_buffer& out, bool read_trailer) {
    if (setjmp(png_jmpbuf(d.png))) return d.rows_done > 0 && !d.interlaced;
    png_set_read_fn(d.png, &d.source, read_bytes);
    // libpng reads image data in pieces of this size (8 KiB by default) and decodes rows from
    // a piece only once it has all of it; small pieces let a cut file keep more of its rows.
    png_set_compression_buffer_size(d.png, kImageDataPiece);
    png_read_info(d.png, d.info);
#ifdef PNG_eXIf_SUPPORTED
    png_uint_32 exif_length = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(d.png, d.info, &exif_length, &exif) && exif)
        d.orientation = exif_orientation(Byte_span(exif, exif_length));
#endif
    png_charp icc_name = nullptr;
    png_bytep icc = nullptr;
    png_uint_32 icc_length = 0;
    int icc_compression = 0;
    if (png_get_iCCP(d.png, d.info, &icc_name, &icc_compression, &icc, &icc_length) && icc)
        d.icc->assign(icc, icc + icc_length);
    int intent = 0;
    d.srgb = png_get_sRGB(d.png, d.info, &intent) != 0;
    double gamma = 0;
    if (png_get_gAMA(d.png, d.info, &gamma) && gamma > 0) d.gamma = gamma;
    Chromaticities& c = d.primaries;
    d.have_primaries = png_get_cHRM(d.png, d.info, &c.white[0], &c.white[1], &c.red[0], &c.red[1],
                                    &c.green[0], &c.green[1], &c.blue[0], &c.blue[1]) != 0;

    png_uint_32 width = 0, height = 0;
    int depth = 0, color_type = 0, interlace = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &color_type, &interlace, nullptr, nullptr);
    if (!within_pixel_budget(width, height)) return false;
    // The rows the file's data can fill, each a filter byte and its samples as stored.
    int64_t rows = std::min<int64_t>(
        height, reachable_rows(static_cast<int64_t>(d.source.size), kMaxInflateRatio,
                               1 + static_cast<int64_t>(png_get_rowbytes(d.png, d.info))));
    // Past what the file's size pays for, the rest stays black, as past the end of its data.
    rows = std::min<int64_t>(
        rows, std::max<int64_t>(1, affordable_pixels(static_cast<int64_t>(d.source.size),
                                                     kAffordableCostlyPixelsPerByte) /
                                       width));
    // An interlaced file reaches its last pass only at its end: a file too short for all of
    // its rows gives nothing, as a cut one does.
    if (rows < 1 || (interlace != PNG_INTERLACE_NONE && rows < height)) return false;

    // Palette, grey below 8 bits and tRNS become 8-bit colour with alpha; 16-bit samples keep
    // their high byte; whatever still lacks alpha gets an opaque filler after the colour.
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    png_set_bgr(d.png);
    png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(d.png);
    d.interlaced = passes > 1;
    png_read_update_info(d.png, d.info);
    if (png_get_rowbytes(d.png, d.info) != static_cast<size_t>(width) * 4) return false;

    out = Pixel_buffer::black(width, rows);
    if (out.empty()) return false;
    // Each interlace pass fills in more pixels of rows already in the bitmap.
    for (int pass = 0; pass < passes; ++pass) {
        for (int64_t y = 0; y < rows; ++y) {
            png_read_row(d.png, out.row(y), nullptr);
            if (pass == passes - 1) ++d.rows_done;
        }
    }
    // What follows the image data is of interest only to a caller that wants the text
    // chunks; a file cut after its pixels is still whole.
    if (read_trailer) png_read_end(d.png, d.info);
    d.complete = rows == static_cast<int64_t>(height);
    return true;
}

struct Encoder {
    png_structp png;
    png_infop info;
};

// The metadata in the form libpng takes it, made before the encoder runs (nothing with a
// destructor lives where libpng may jump). The XMP packet is text with a closing zero.
struct Png_metadata {
    const St_image_metadata* pieces = nullptr;
    std::string xmp;
};

// eXIf, iCCP and the iTXt chunk "XML:com.adobe.xmp", uncompressed as XMP readers expect it.
// A profile libpng does not accept is a warning, and left out, rather than a failed save.
void set_metadata(png_structp png, png_infop info, Png_metadata& m, png_text& xmp_chunk) {
    if (!m.pieces) return;
    const St_image_metadata& p = *m.pieces;
    png_set_benign_errors(png, 1);
#ifdef PNG_eXIf_SUPPORTED
    if (!p.exif.empty())
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(p.exif.size()),
                       const_cast<png_bytep>(p.exif.data()));  // libpng copies it
#endif
    if (!p.icc.empty())
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, p.icc.data(),
                     static_cast<png_uint_32>(p.icc.size()));
    if (!m.xmp.empty()) {
        xmp_chunk.compression = PNG_ITXT_COMPRESSION_NONE;
        xmp_chunk.key = const_cast<char*>("XML:com.adobe.xmp");  // libpng only reads them
        xmp_chunk.text = m.xmp.data();
        xmp_chunk.itxt_length = m.xmp.size();
        png_set_text(png, info, &xmp_chunk, 1);
    }
}

template <class Rows>
bool run_encoder(Encoder& e, const Rows& bitmap, bool alpha, std::FILE* file,
                 const Png_texts& texts = {}, int level = -1, Png_metadata* metadata = nullptr) {
    png_text xmp_chunk{};
    if (setjmp(png_jmpbuf(e.png))) return false;
    png_init_io(e.png, file);
    if (level >= 0) {
        png_set_compression_level(e.png, level);
        // A fast write: the Sub filter alone costs a subtraction a byte and still lets
        // photographs compress.
        if (level <= 1) png_set_filter(e.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(bitmap.width),
                 static_cast<png_uint_32>(bitmap.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].first.c_str());  // libpng only reads them
        chunks[i].text = const_cast<char*>(texts[i].second.c_str());
        chunks[i].text_length = texts[i].second.size();
    }
    if (!chunks.empty())
        png_set_text(e.png, e.info, chunks.data(), static_cast<int>(chunks.size()));
    if (metadata) set_metadata(e.png, e.info, *metadata, xmp_chunk);
    png_write_info(e.png, e.info);
    png_set_bgr(e.png);
    // Drops the alpha byte of each pixel for an RGB file.
    if (!alpha) png_set_filler(e.png, 0, PNG_FILLER_AFTER);
    for (int64_t y = 0; y < bitmap.height; ++y) png_write_row(e.png, bitmap.row(y));
    png_write_end(e.png, nullptr);
    return true;
}

}  // namespace

Ref<C_Bitmap> C_Png::load(const Str& file_name, reduce_size) {
    auto bytes = read_image_file(file_name);
    return decode(bytes->data(), bytes->size());
}

Ref<C_Bitmap> C_Png::decode(const uint8_t* data, int64_t size) {
    return C_Bitmap::adopt(decode_pixels(data, size, nullptr));
}

Pixel_buffer C_Png::decode_pixels(const uint8_t* data, int64_t size, Png_texts* texts) {
    Pixel_buffer out;
    if (texts) texts->clear();
    if (!data || size <= 0) return out;
    std::vector<uint8_t> icc;
    Decoder d{};
    d.source = {data, static_cast<size_t>(size), 0};
    d.icc = &icc;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_out, stay_quiet);
    if (d.png) d.info = png_create_info_struct(d.png);
    bool ok = d.info && run_decoder(d, out, texts != nullptr);
    if (texts && !d.complete) ok = false;
    if (ok && texts) {
        png_textp text = nullptr;
        int count = png_get_text(d.png, d.info, &text, nullptr);
        for (int i = 0; i < count; ++i)
            if (text[i].key && text[i].text)
                texts->emplace_back(text[i].key, std::string(text[i].text, text[i].text_length));
    }
    png_destroy_read_struct(d.png ? &d.png : nullptr, d.info ? &d.info : nullptr, nullptr);
    if (!ok) return {};
    convert_colours(d, out);
    make_upright(out, d.orientation);
    return out;
}

bool C_Png::write_pixels(const Pixel_buffer& pixels, std::FILE* file, const Png_texts& texts,
                         int level) {
    if (pixels.empty() || !file) return false;
    Encoder e{};
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_out, stay_quiet);
    if (e.png) e.info = png_create_info_struct(e.png);
    bool alpha = false;
    for (int64_t y = 0; y < pixels.height && !alpha; ++y)
        for (int64_t x = 0; x < pixels.width && !alpha; ++x)
            alpha = pixels.row(y)[x * 4 + 3] != 255;
    bool ok = e.info && run_encoder(e, pixels, alpha, file, texts, level);
    png_destroy_write_struct(e.png ? &e.png : nullptr, e.info ? &e.info : nullptr);
    return ok;
}

bool C_Png::save(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                 const St_image_metadata& metadata) {
    if (bitmap->empty()) return false;
    Output_file output = open_output(file_name);
    if (!output.file) return false;
    Encoder e{};
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_out, stay_quiet);
    if (e.png) e.info = png_create_info_struct(e.png);
    // Row access with the shape the encoder shares with plain buffers.
    struct Bitmap_rows {
        const C_Bitmap& b;
        int64_t width, height;
        const uint8_t* row(int64_t y) const { return b.row(y); }
    } rows{*bitmap.get(), bitmap->width(), bitmap->height()};
    Png_metadata pieces{&metadata, {metadata.xmp.begin(), metadata.xmp.end()}};
    // XMP is text: a packet with a zero inside would be cut there, and is no packet.
    if (pieces.xmp.find('\0') != std::string::npos) pieces.xmp.clear();
    bool ok =
        e.info && run_encoder(e, rows, !all_opaque(*bitmap.get()), output.file, {}, -1, &pieces);
    png_destroy_write_struct(e.png ? &e.png : nullptr, e.info ? &e.info : nullptr);
    return close_output(output, ok);
}

}  // namespace quovex
