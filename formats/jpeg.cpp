#include "formats/jpeg.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it (cstdio above).
#include <jerror.h>
#include <jpeglib.h>

#include "formats/colour_profile.h"
#include "formats/orientation.h"
#include "formats/probe.h"
#include "runtime/memory_stream.h"

namespace quovex {

namespace {

// A progressive file may repeat scans without end, each one a pass over the whole coefficient
// buffer; encoders write about ten. The limit stops a small file from keeping us busy for
// minutes.
constexpr int kMaxScans = 256;
// What libjpeg may allocate for one decode, its coefficient buffers above all: a progressive
// 16384 × 16384 photo in 4:2:0 needs 768 MiB of them. Past it libjpeg would need a backing
// store, which it does not have, and fails instead.
constexpr long kMaxLibraryMemory = 1L << 30;
// Huffman codes are at least one bit long, and the first scan of a file (baseline, or the DC
// scan of a progressive one) spends at least one on every 8 × 8 block: no byte describes more
// than 512 pixels. Arithmetic coding adapts until a likely decision costs a tiny fraction of a
// bit, so no format bound exists; real arithmetic-coded files stay far below the limit here.
constexpr int64_t kMaxPixelsPerByte = 512;
constexpr int64_t kMaxArithmeticPixelsPerByte = 4096;

// libjpeg reports fatal errors through error_exit, which must not return; we jump back to
// the setjmp of the stage that called the library. Everything the jump crosses is plain C
// data: the bitmap reference lives in the caller's frame, outside the setjmp scope.
struct Error_trap {
    jpeg_error_mgr mgr;  // first member: libjpeg's pointer to it is a pointer to the trap
    std::jmp_buf escape;
    bool cut_short;  // the data ended before the image did
};

[[noreturn]] void jump_out(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Error_trap*>(info->err)->escape, 1);
}

// Warnings and messages stay quiet: a damaged file is the caller's news, not stderr's. The
// data of a cut file ends either at the end of the bytes or at a marker (often the EOI a
// repair tool appended) in the middle of a scan.
void note_warning(j_common_ptr info, int level) {
    int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        reinterpret_cast<Error_trap*>(info->err)->cut_short = true;
}

void stay_quiet(j_common_ptr) {}

void install_trap(Error_trap& trap) {
    jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = jump_out;
    trap.mgr.emit_message = note_warning;
    trap.mgr.output_message = stay_quiet;
    trap.cut_short = false;
}

struct Decoder {
    jpeg_decompress_struct info;
    Error_trap trap;
    jpeg_progress_mgr progress;
    const std::atomic<bool>* cancel;
    int64_t rows_done;
    bool cancelled;
    // The embedded colour profile (APP2 "ICC_PROFILE" segments joined), malloc'd by libjpeg.
    JOCTET* icc;
    unsigned int icc_length;
};

bool cancel_requested(const Decoder& d) {
    return d.cancel && d.cancel->load(std::memory_order_relaxed);
}

// Called by libjpeg between passes over the data; a progressive file is read here in full
// before its first row, so this is also where a cancelled decode of one stops early.
void watch_progress(j_common_ptr info) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    auto* d = reinterpret_cast<Decoder*>(decoder);  // info is the first member
    bool too_many_scans = info->is_decompressor && decoder->input_scan_number > kMaxScans;
    if (cancel_requested(*d)) d->cancelled = true;
    if (too_many_scans || d->cancelled) {
        info->err->msg_code = JERR_NOTIMPL;
        info->err->error_exit(info);
    }
}

// CMYK rows arrive in the bitmap row as C, M, Y, K bytes; they become B, G, R, A in place.
// Adobe's files (the only common source of CMYK JPEGs, and they carry its marker) store the
// inks inverted.
void cmyk_to_bgra(uint8_t* row, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        row[0] = static_cast<uint8_t>((y * k + 127) / 255);
        row[1] = static_cast<uint8_t>((m * k + 127) / 255);
        row[2] = static_cast<uint8_t>((c * k + 127) / 255);
        row[3] = 255;
    }
}

// The header, then the budget, then the rows straight into `out`. True when there is
// something to show: the whole image, or the rows decoded before the data broke off.
bool run_decoder(Decoder& d, const uint8_t* data, unsigned long size, int eighths,
                 Pixel_buffer& out) {
    if (setjmp(d.trap.escape)) return d.rows_done > 0 && !d.cancelled;
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = kMaxLibraryMemory;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, data, size);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
    if (!jpeg_read_icc_profile(&d.info, &d.icc, &d.icc_length)) d.icc = nullptr;
    if (int64_t{d.info.image_width} * d.info.image_height >
        affordable_pixels(static_cast<int64_t>(size)))
        return false;
    if (!d.info.arith_code && reachable_rows(static_cast<int64_t>(size), kMaxPixelsPerByte,
                                             d.info.image_width) < d.info.image_height)
        return false;
    if (d.info.arith_code &&
        int64_t{d.info.image_width} * d.info.image_height >
            plausible_pixels(static_cast<int64_t>(size), kMaxArithmeticPixelsPerByte))
        return false;

    bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    d.info.scale_num = static_cast<unsigned>(eighths);
    d.info.scale_denom = 8;
    jpeg_calc_output_dimensions(&d.info);
    if (!within_pixel_budget(d.info.output_width, d.info.output_height)) return false;
    // A file of several scans (progressive, or one scan a colour) keeps the coefficients of
    // the full image, whatever the output size.
    if (jpeg_has_multiple_scans(&d.info) &&
        !within_pixel_budget(d.info.image_width, d.info.image_height))
        return false;

    // Rows that the data never reaches are blackened afterwards; writing black over every
    // row first would cost a tenth of a photo's decode.
    out = Pixel_buffer::uninitialised(d.info.output_width, d.info.output_height);
    if (out.empty()) return false;

    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 4 || d.info.output_width != out.width ||
        d.info.output_height != out.height)
        return false;
    // Cut short already (a file of several scans reads all its data here): every row has
    // what arrived, so all of them are worth decoding.
    bool cut_before_rows = d.trap.cut_short;
    bool inverted = cmyk && d.info.saw_Adobe_marker;
    // A whole row of blocks (an iMCU row) per call: libjpeg decodes that much at once anyway,
    // and asking row by row cost a tenth of the time of a large photo.
    constexpr int kMaxBatch = 32;
    int batch = std::clamp(d.info.max_v_samp_factor * d.info.min_DCT_scaled_size, 1, kMaxBatch);
    JSAMPROW rows[kMaxBatch];
    while (d.info.output_scanline < d.info.output_height) {
        if (cancel_requested(d)) {
            d.cancelled = true;
            return false;
        }
        JDIMENSION first = d.info.output_scanline;
        int want = static_cast<int>(
            std::min<JDIMENSION>(static_cast<JDIMENSION>(batch), d.info.output_height - first));
        for (int k = 0; k < want; ++k) rows[k] = out.row(first + static_cast<JDIMENSION>(k));
        JDIMENSION got = jpeg_read_scanlines(&d.info, rows, static_cast<JDIMENSION>(want));
        if (got == 0) break;
        if (cmyk)
            for (JDIMENSION k = 0; k < got; ++k)
                cmyk_to_bgra(rows[k], d.info.output_width, inverted);
        // A cut baseline file goes on with made-up grey rows; black says "missing" better.
        // The cut shows in the first row of the block row that ran out, as when read alone.
        if (d.trap.cut_short && !cut_before_rows) {
            ++d.rows_done;
            return true;
        }
        d.rows_done += got;
    }
    jpeg_finish_decompress(&d.info);
    return d.rows_done > 0;
}

struct Encoder {
    jpeg_compress_struct info;
    Error_trap trap;
};

// The metadata as the segments that carry it, made before the encoder runs (nothing with a
// destructor lives where libjpeg may jump).
struct Metadata_segments {
    std::vector<uint8_t> exif;  // APP1 "Exif\0\0", then the block
    std::vector<uint8_t> xmp;   // APP1 with XMP's namespace name, then the packet
    const std::vector<uint8_t>* icc = nullptr;
};

// A segment holds at most 65533 bytes after its marker and length; a larger EXIF block or XMP
// packet (which only another container could have held) is left out rather than cut.
constexpr size_t kMaxSegmentData = 65533;

Metadata_segments segments_of(const St_image_metadata& m) {
    Metadata_segments s;
    static constexpr char kExif[] = "Exif\0";  // six bytes with the closing zero
    static constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/";  // 29 with its zero
    if (!m.exif.empty() && m.exif.size() + sizeof kExif <= kMaxSegmentData) {
        s.exif.assign(kExif, kExif + sizeof kExif);
        s.exif.insert(s.exif.end(), m.exif.begin(), m.exif.end());
    }
    if (!m.xmp.empty() && m.xmp.size() + sizeof kXmp <= kMaxSegmentData) {
        s.xmp.assign(kXmp, kXmp + sizeof kXmp);
        s.xmp.insert(s.xmp.end(), m.xmp.begin(), m.xmp.end());
    }
    if (!m.icc.empty()) s.icc = &m.icc;
    return s;
}

bool run_encoder(Encoder& e, const C_Bitmap& bitmap, int quality, std::FILE* file,
                 const Metadata_segments& metadata) {
    if (setjmp(e.trap.escape)) return false;
    jpeg_create_compress(&e.info);
    jpeg_stdio_dest(&e.info, file);
    e.info.image_width = static_cast<JDIMENSION>(bitmap.width());
    e.info.image_height = static_cast<JDIMENSION>(bitmap.height());
    e.info.input_components = 4;
    e.info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    // An EXIF file starts with its APP1 segment, in place of JFIF's APP0.
    if (!metadata.exif.empty()) e.info.write_JFIF_header = FALSE;
    jpeg_start_compress(&e.info, TRUE);
    if (!metadata.exif.empty())
        jpeg_write_marker(&e.info, JPEG_APP0 + 1, metadata.exif.data(),
                          static_cast<unsigned>(metadata.exif.size()));
    if (!metadata.xmp.empty())
        jpeg_write_marker(&e.info, JPEG_APP0 + 1, metadata.xmp.data(),
                          static_cast<unsigned>(metadata.xmp.size()));
    // libjpeg splits the profile over as many APP2 segments as it takes.
    if (metadata.icc)
        jpeg_write_icc_profile(&e.info, metadata.icc->data(),
                               static_cast<unsigned>(metadata.icc->size()));
    while (e.info.next_scanline < e.info.image_height) {
        // libjpeg only reads the row, though its type says otherwise.
        auto row = const_cast<JSAMPROW>(bitmap.row(e.info.next_scanline));
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

}  // namespace

Ref<C_Bitmap> C_Jpeg::load(const Str& file_name, reduce_size reduce) {
    auto bytes = read_image_file(file_name);
    return decode(bytes->data(), bytes->size(), reduce);
}

Ref<C_Bitmap> C_Jpeg::decode(const uint8_t* data, int64_t size, reduce_size reduce) {
    return C_Bitmap::adopt(
        decode_pixels(data, size, static_cast<int>(8 / reduce_divisor(reduce)), nullptr));
}

Pixel_buffer C_Jpeg::decode_pixels(const uint8_t* data, int64_t size, int eighths,
                                   const std::atomic<bool>* cancel) {
    Pixel_buffer out;
    if (!data || size <= 0) return out;
    Decoder d{};
    install_trap(d.trap);
    d.info.err = &d.trap.mgr;
    d.progress.progress_monitor = watch_progress;
    d.cancel = cancel;
    bool ok =
        run_decoder(d, data, static_cast<unsigned long>(size), std::clamp(eighths, 1, 8), out);
    jpeg_destroy_decompress(&d.info);
    if (ok) {
        out.fill_black_from(d.rows_done);
        if (d.icc) convert_to_srgb(out, std::span<const uint8_t>(d.icc, d.icc_length));
        // The EXIF block lies in the first segments; reading it again here is a few hundred
        // bytes of the data we hold anyway.
        Byte_span bytes(data, static_cast<size_t>(size));
        make_upright(out, probe_jpeg_header(bytes, false).orientation);
    }
    std::free(d.icc);
    if (!ok) return {};
    return out;
}

int C_Jpeg::eighths_for_box(int64_t width, int64_t height, int64_t box_width, int64_t box_height) {
    // libjpeg rounds each scaled side up.
    for (int m = 1; m < 8; ++m)
        if ((width * m + 7) / 8 >= box_width && (height * m + 7) / 8 >= box_height) return m;
    return 8;
}

bool C_Jpeg::save(const Ref<C_Bitmap>& bitmap, const Str& file_name, int64_t quality,
                  const St_image_metadata& metadata) {
    if (bitmap->empty() || bitmap->width() > JPEG_MAX_DIMENSION ||
        bitmap->height() > JPEG_MAX_DIMENSION)
        return false;
    Output_file output = open_output(file_name);
    if (!output.file) return false;
    Metadata_segments segments = segments_of(metadata);
    Encoder e{};
    install_trap(e.trap);
    e.info.err = &e.trap.mgr;
    bool ok = run_encoder(e, *bitmap.get(), static_cast<int>(std::clamp<int64_t>(quality, 1, 100)),
                          output.file, segments);
    jpeg_destroy_compress(&e.info);
    return close_output(output, ok);
}

}  // namespace quovex
