// Writing TIFF files through libtiff: 8-bit RGB (with unassociated alpha when a pixel is not
// opaque), deflate-compressed with the horizontal predictor, one directory for the picture and
// one for its EXIF fields.

#include "formats/codec_support.h"
#include "formats/exif_block.h"
#include "formats/tiff.h"
#include "runtime/atomic_file.h"

#ifdef QUOVEX_HAVE_TIFF
#include <tiffio.h>

#include <cstdarg>
#include <vector>
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_TIFF

namespace {

// A failed write is the caller's news (false), not stderr's.
int stay_quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The descriptive fields as libtiff takes them: texts as C strings, fractions as doubles, the
// ISO speeds (the one list among them) with their count. Fields of the first directory that
// TIFF knows as its own are texts; the orientation is the writer's, always top-left.
void set_field(TIFF* tif, const Exif_field& f) {
    if (f.type == EXIF_TEXT) {
        TIFFSetField(tif, static_cast<uint32_t>(f.tag), f.text.c_str());
    } else if (f.type == EXIF_FRACTION && f.numbers.size() == 2 && f.numbers[1] != 0) {
        TIFFSetField(tif, static_cast<uint32_t>(f.tag),
                     static_cast<double>(f.numbers[0]) / static_cast<double>(f.numbers[1]));
    } else if (f.tag == EXIF_ISO_SPEED && !f.numbers.empty()) {
        std::vector<uint16_t> speeds(f.numbers.begin(), f.numbers.end());
        TIFFSetField(tif, static_cast<uint32_t>(f.tag), static_cast<uint16_t>(speeds.size()),
                     speeds.data());
    }
}

bool write_tiff(TIFF* tif, const C_Bitmap& bitmap, const St_image_metadata& metadata) {
    bool alpha = !all_opaque(bitmap);
    uint16_t samples = alpha ? 4 : 3;
    auto width = static_cast<uint32_t>(bitmap.width());
    auto height = static_cast<uint32_t>(bitmap.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (alpha) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!metadata.icc.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(metadata.icc.size()),
                     metadata.icc.data());
    if (!metadata.xmp.empty())
        TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<uint32_t>(metadata.xmp.size()),
                     metadata.xmp.data());
    std::vector<Exif_field> first, exif;
    for (Exif_field& f : read_exif_fields(Byte_span(metadata.exif.data(), metadata.exif.size()))) {
        if (f.tag == EXIF_ORIENTATION) continue;
        (f.in_exif_directory ? exif : first).push_back(std::move(f));
    }
    for (const Exif_field& f : first) set_field(tif, f);
    // The EXIF directory's offset is known once it is written, after the picture; the entry
    // is made now and given the offset then.
    if (!exif.empty()) TIFFSetField(tif, TIFFTAG_EXIFIFD, uint64_t{0});

    std::vector<uint8_t> row(static_cast<size_t>(width) * samples);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* p = bitmap.row(y);
        for (uint32_t x = 0; x < width; ++x, p += 4) {
            uint8_t* out = &row[static_cast<size_t>(x) * samples];
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            if (alpha) out[3] = p[3];
        }
        if (TIFFWriteScanline(tif, row.data(), y, 0) != 1) return false;
    }
    if (!TIFFWriteDirectory(tif)) return false;
    if (exif.empty()) return true;

    if (TIFFCreateEXIFDirectory(tif) != 0) return false;
    for (const Exif_field& f : exif) set_field(tif, f);
    uint64_t exif_offset = 0;
    if (!TIFFWriteCustomDirectory(tif, &exif_offset)) return false;
    // Back to the picture's directory, which is written again with the offset.
    if (!TIFFSetDirectory(tif, 0)) return false;
    TIFFSetField(tif, TIFFTAG_EXIFIFD, exif_offset);
    return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

bool C_Tiff::save(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                  const St_image_metadata& metadata) {
    // A classic TIFF addresses 4 GiB; a picture near that is refused rather than cut.
    constexpr int64_t kMaxBytes = int64_t{3} << 30;
    if (bitmap->empty() || bitmap->width() * bitmap->height() * 4 > kMaxBytes) return false;
    Str temporary = Atomic_file::create_temporary(file_name);
    if (temporary.empty()) return false;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFF* tif = nullptr;
    if (options) {
        TIFFOpenOptionsSetErrorHandlerExtR(options, stay_quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, stay_quiet, nullptr);
        tif = TIFFOpenExt(temporary.text().c_str(), "w", options);
        TIFFOpenOptionsFree(options);
    }
    bool ok = tif && write_tiff(tif, *bitmap.get(), metadata);
    if (tif) TIFFClose(tif);
    if (ok) return Atomic_file::commit(temporary, file_name);
    Atomic_file::discard(temporary);
    return false;
}

#else

bool C_Tiff::save(const Ref<C_Bitmap>&, const Str&, const St_image_metadata&) {
    return false;
}

#endif

}  // namespace quovex
