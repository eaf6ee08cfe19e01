#pragma once
// Image sizes read from file headers without decoding any pixels, and the size at which a
// probed image is shown in a box. Every reader is our own and trusts nothing it reads: a field
// that lies beyond the bytes, or a header that is not recognised, gives 0 × 0.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "runtime/str.h"

namespace quovex {

struct Image_size {
    int64_t width = 0, height = 0;
};

// The header readers, each over the bytes from the start of the file.
// JPEG and PNG give the size as shown: a photo whose EXIF orientation stores it on its side
// (5 to 8) has its sides swapped.
// JPEG: marker scan to the first baseline or progressive frame header (0xC0, 0xC2), passing
// the EXIF block on the way.
Image_size probe_jpeg(Byte_span bytes);
// GIF: the logical screen size, 16-bit little-endian at offset 6.
Image_size probe_gif(Byte_span bytes);
// BMP: "BM", then 32-bit little-endian width and height at offset 18. A negative height marks
// rows stored top down, which is a valid file: its magnitude is the height.
Image_size probe_bmp(Byte_span bytes);
// ICO and CUR: the largest width and the largest height in the directory; a byte 0 (which the
// format uses for 256) counts as 0, so such an icon asks for a full load.
Image_size probe_ico(Byte_span bytes);
// PNG: the IHDR chunk right after the signature, 32-bit big-endian, and the orientation of an
// eXIf chunk before the image data.
Image_size probe_png(Byte_span bytes);
// PCX: byte 10, then the window xmin, ymin, xmax, ymax, 16-bit little-endian.
Image_size probe_pcx(Byte_span bytes);
// PSD: "8BPS", version 1, rows then columns, 32-bit big-endian at offset 14.
Image_size probe_psd(Byte_span bytes);
// TGA: 16-bit little-endian width and height at offset 12.
Image_size probe_tga(Byte_span bytes);
// TIFF: tags 256 and 257 of the first image file directory, either byte order, upright by its
// orientation tag (274).
Image_size probe_tiff(Byte_span bytes);
// JPEG XL: the size header at the start of the codestream (bare, or in the container's first
// codestream box), upright by the orientation in the image metadata after it.
Image_size probe_jxl(Byte_span bytes);
// HEIF and AVIF: the size property of the primary item in the "meta" box, upright by its
// rotation property.
Image_size probe_heif(Byte_span bytes);

// WebP: the size in the first chunk (lossy, lossless or the extended format's canvas), upright
// by the orientation of the EXIF chunk when the extended header announces one.
Image_size probe_webp(Byte_span bytes);

// The reader that the extension (lower-case, with its dot) selects; 0 × 0 for one without.
Image_size probe_bytes(const Str& extension, Byte_span bytes);

// The size from the header of the file, chosen by its effective extension. Reads at most the
// first 512 bytes in one read; TIFF follows its directory offset, PNG its chunks up to the image
// data, and JPEG, when its frame header lies further in (camera files put it after a large
// EXIF block), follows the segment lengths, all with small positioned reads. 0 × 0 when there is no
// reader for the extension
// (".wmf", ".emf", ".flic" and unknown ones), the file cannot be read or the header is
// not recognised.
Image_size probe_file(const Str& file_name, Probe_reads* reads = nullptr);

// The orientation (1 to 8, 0 when not given) in an EXIF block: a TIFF structure, with or without
// the "Exif\0\0" name in front (PNG's eXIf chunk has none, WebP's EXIF chunk may have it).
int64_t exif_orientation(Byte_span exif);

// A JPEG's header as stored, with what its EXIF block adds: the orientation (1 to 8, 0 when not
// given) and the embedded thumbnail that cameras write (160 × 120 typically), as the JPEG bytes
// they stored; empty when there is none, it lies outside the EXIF block or is no JPEG.
struct Jpeg_header {
    Image_size size;
    int64_t orientation = 0;
    std::vector<uint8_t> thumbnail;
};
Jpeg_header probe_jpeg_header(Byte_span bytes, bool with_thumbnail);
// The same from a file, with the bounded positioned reads of probe_file, plus one read of
// the thumbnail (at most 64 KiB: it lies inside the EXIF segment). Plain data only, for any
// thread.
Jpeg_header probe_jpeg_file(const std::string& file_name, bool with_thumbnail,
                            Probe_reads* reads = nullptr);

// A probed side beyond this is taken as a damaged header.
inline constexpr int64_t kMaxProbedSide = 999999;

struct Probe_fit {
    int64_t shown_width = 0, shown_height = 0;
    bool needs_full_load = false;
};

// The shown size of a probed image in a box of box_w × box_h: the native size, shrunk by the
// smaller of the two ratios (rounded) when it does not fit, never enlarged; a 1 × 1 box keeps
// the native size. An implausible size (≤ 0 or > kMaxProbedSide) asks for a full load when the
// box has an area, and is shown at 100 × 100 meanwhile, as is any fit that rounds to 0.
Probe_fit fit_probed_size(int64_t width, int64_t height, int64_t box_w, int64_t box_h);

}  // namespace quovex
