#pragma once
// Camera raw files (.cr2 .cr3 .nef .arw .dng .orf .rw2 .raf) shown by the preview that the
// camera embedded (a JPEG, or from some cameras a plain bitmap), found through libraw:
// developing the sensor data is not the job of a viewer and takes seconds a photo. libraw
// rather than our own reader because half of these formats keep the preview outside any TIFF
// directory (CR3 in ISO boxes, RAF behind its own header, ORF and RW2 in maker notes). A build
// without libraw lists the files and decodes none.

#include <atomic>
#include <cstdint>
#include <string>

#include "formats/probe.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

// Whether the extension (lower-case, with its dot) is one of the camera raw formats.
bool is_camera_raw(const Str& extension);

class C_Camera_raw {
public:
    C_Camera_raw() = delete;

    // Whether this build shows camera raw files at all.
    static bool available();
    // The preview upright (by the raw file's orientation, or the preview's own EXIF one when it
    // has one), decoded in the DCT to the smallest scale that still covers a box of box_width ×
    // box_height (the whole preview for a 0 × 0 box). `full_size`, when given, receives the
    // preview's upright size at full scale. A preview stored as a plain bitmap (8 or 16 bits,
    // RGB or grey) comes whole whatever the box. Empty when the file has no preview or does not
    // parse. Safe on any thread.
    static Pixel_buffer decode_file(const std::string& path, int64_t box_width, int64_t box_height,
                                    const std::atomic<bool>* cancel,
                                    Image_size* full_size = nullptr);
    static Pixel_buffer decode_pixels(const uint8_t* data, int64_t size, int64_t box_width,
                                      int64_t box_height, const std::atomic<bool>* cancel,
                                      Image_size* full_size = nullptr);
    static Ref<C_Bitmap> load(const Str& file_name);
    // The preview's upright size from libraw's parse of the file's headers (bounded reads, no
    // pixels), so that a collage lays the photo out in its proportions before it decodes;
    // 0 × 0 when the file does not parse or has no preview of known size.
    static Image_size probe_file(const std::string& path);
};

// The size of any image file from its header: probe_file's readers, and libraw's parse for
// camera raw files.
Image_size probe_image_file(const Str& file_name);

}  // namespace quovex
