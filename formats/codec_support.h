#pragma once
// What the per-format readers and writers share: the reduction sizes, the pixel budget that
// every decoder checks before it allocates, and writing a finished file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/bitmap.h"
#include "runtime/enum_names.h"
#include "runtime/memory_stream.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

// Decoding at 1/1, 1/2, 1/4 or 1/8 of the size; only JPEG can do it while decoding.
QUOVEX_ENUM(reduce_size, FULL, HALF, QUAR, EIGH)

int64_t reduce_divisor(reduce_size reduce);

// The pixel budget of every decoder is C_Bitmap::kMaxPixels, 2^28 pixels (1 GiB at four
// bytes each). Headers are checked against it before anything image-sized is allocated, so a
// few hostile bytes cannot ask for gigabytes; the bitmap refuses the same sizes itself.
constexpr int64_t kPixelBudget = C_Bitmap::kMaxPixels;

// Both sides at least 1 and the product within the budget.
bool within_pixel_budget(int64_t width, int64_t height);

// The most pixels a file of `file_size` bytes can honestly describe, for the readers that take
// the header's word and allocate the whole image before reading a pixel (the platform's
// readers, which also fill a cut file up with blank rows). Run-length coding packs
// at most 128 pixels into a byte in the formats they read (two bytes for a run of up to 255
// in BMP), so a header asking for more lies; any picture up to a million pixels passes, so
// small icons and flat run-length files never fall foul of it. Codings that can spend less
// than a bit on a pixel without any limit (lossless WebP's one-symbol codes, arithmetic-coded
// JPEG) pass a `max_pixels_per_byte` of what real files of theirs reach instead.
int64_t plausible_pixels(int64_t file_size, int64_t max_pixels_per_byte = 128);

// Decoding takes time in proportion to the pixels, a few nanoseconds each, however well the
// data compresses. A file may ask for as many pixels as its size pays for at
// kAffordablePixelsPerByte, and any picture up to kAlwaysAffordablePixels (more than a 5K
// screen) whatever its size: so no file under 1 MB costs much more than a second of decoding
// (bench/decode_time_bench measures it), while real photos, whose data compresses far less,
// never come near the limit. Flat pictures of tens of megapixels in a few hundred kilobytes do.
// Decoders that spend about twice as long on a pixel (PNG's unfiltering and conversion, GIF
// frames composed onto the whole screen, TGA's packets: bench/decode_time_bench) pass the
// lower rate.
constexpr int64_t kAffordablePixelsPerByte = 64;
constexpr int64_t kAffordableCostlyPixelsPerByte = 40;
constexpr int64_t kAlwaysAffordablePixels = int64_t{1} << 24;
int64_t affordable_pixels(int64_t file_size, int64_t pixels_per_byte = kAffordablePixelsPerByte);

// Rows of `row_bytes` bytes each that `data_bytes` of coded data can fill when no byte of it
// stands for more than `max_ratio` bytes of output. A header claiming more rows than this has
// no data for the rest, so decoders allocate only these: what a file makes us hold stays in
// proportion to its size.
int64_t reachable_rows(int64_t data_bytes, int64_t max_ratio, int64_t row_bytes);

// Image files are read whole, but none larger than an image within the pixel budget can be:
// four bytes a pixel stored plainly, and room for what a file carries besides.
constexpr int64_t kMaxImageFileBytes = 4 * kPixelBudget + (int64_t{64} << 20);

// The whole file in memory, or an empty stream when it cannot be read, is larger than
// kMaxImageFileBytes or does not fit in memory.
Ref<C_Memory_stream_contig> read_image_file(const Str& file_name);

// The whole file as plain bytes, for code on any thread: false (and `out` empty) when it cannot
// be read, is not a regular file or is larger than `max_bytes`.
bool read_file_bytes(const std::string& path, int64_t max_bytes, std::vector<uint8_t>& out);

// Whole files read one after another into memory kept between them, as a decode worker reads
// a folder of photos: each read costs the copy alone, not fresh pages to be zeroed and mapped
// (on a virtual machine that took as long as decoding the photo at 1/8 of its size).
class File_buffer {
public:
    // As read_file_bytes; the bytes stay valid until the next read or trim.
    bool read(const std::string& path, int64_t max_bytes);
    const uint8_t* data() const { return data_.get(); }
    int64_t size() const { return size_; }
    // Lets the memory go when more than `bytes` are kept (after a rare huge file).
    void trim(int64_t bytes);

private:
    struct Unmap {
        size_t length;
        void operator()(uint8_t* bytes) const;
    };
    std::unique_ptr<uint8_t, Unmap> data_;
    size_t capacity_ = 0;
    int64_t size_ = 0;
};

// An opaque black 32-bit bitmap of that size, or NONE outside the budget or out of memory.
Ref<C_Bitmap> budgeted_bitmap(int64_t width, int64_t height);

// A bitmap holding a copy of 4-byte pixels given as B, G, R, A, or as R, G, B, A when
// `swap_red_blue`; NONE when the size is outside the budget.
Ref<C_Bitmap> bitmap_from_pixels(const uint8_t* pixels, int64_t width, int64_t height,
                                 int64_t stride, bool swap_red_blue);

// True when every alpha byte is 255: writers then leave alpha out of the file.
bool all_opaque(const C_Bitmap& bitmap);

// Writers stream into a temporary file beside the target, opened here, and end with
// close_output, which puts it in the target's place when everything was written and removes it
// otherwise: a half-written image is worse than none, and a failed save keeps the file it was
// to replace (Atomic_file).
struct Output_file {
    std::FILE* file = nullptr;  // null when no temporary could be made
    Str temporary;
    Str target;
};
Output_file open_output(const Str& file_name);
// True when `written_ok` and the file was closed cleanly and put in place.
bool close_output(Output_file& output, bool written_ok);
// The whole encoded image in one go, through the two above.
bool write_whole_file(const Str& file_name, const uint8_t* data, size_t size);

}  // namespace quovex
