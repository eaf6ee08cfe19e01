#pragma once
// The thumbnail cache that desktop programs share (freedesktop Thumbnail Managing Standard):
// PNG files under $XDG_CACHE_HOME/thumbnails/<size>/, named by the MD5 of the file's URI and
// carrying Thumb::URI and Thumb::MTime, so that a folder the file manager or another viewer
// has visited paints from their thumbnails, and they from ours. Plain data only: everything
// here may run on a decoding worker.

#include <cstdint>
#include <string>

#include "formats/png.h"
#include "formats/probe.h"
#include "framework/bitmap.h"

namespace quovex {

struct Thumbnail_size {
    const char* folder;
    int64_t side;  // the longer side of a thumbnail of this size
};
inline constexpr Thumbnail_size kThumbnailSizes[] = {
    {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
inline constexpr int kThumbnailSizeCount = 4;

// $XDG_CACHE_HOME/thumbnails, else $HOME/.cache/thumbnails; "" when neither is set. Reads the
// environment, so call it on the main thread and hand the result to the workers.
std::string thumbnail_cache_root();

// "file://" and the absolute path with every byte outside the letters, digits and
// "!$&'()*+,-./:=@_~" written as %XX (upper-case hex), as GLib, and with it the file managers,
// write it: the same path must give the same name in every program.
std::string file_uri(const std::string& absolute_path);
// The MD5 of the URI in lower-case hex, then ".png".
std::string thumbnail_file_name(const std::string& uri);

// The modification time of the file in whole seconds, the Thumb::MTime a thumbnail of it must
// carry; -1 when the file cannot be read.
int64_t file_mtime_seconds(const std::string& path);

// A width × height image fitted into side × side, never enlarged (at least 1 × 1).
Image_size fit_into_square(int64_t width, int64_t height, int64_t side);

class Thumbnail_cache {
public:
    // `root` is the thumbnails folder; an empty root makes a cache that finds and keeps
    // nothing. `program` names the folder of our failure entries under fail/.
    explicit Thumbnail_cache(std::string root, std::string program = "quovex");

    bool enabled() const { return !root_.empty(); }
    // The index into kThumbnailSizes of the smallest size whose thumbnail of a width × height
    // image covers a box × box_height box, or -1 when even the largest does not.
    static int size_for_box(int64_t width, int64_t height, int64_t box_width, int64_t box_height);

    // A thumbnail of `path` of size `size` or a larger one whose Thumb::URI names the file and
    // whose Thumb::MTime is `mtime`; empty when there is none (an outdated one is ignored and
    // will be overwritten).
    Pixel_buffer find(const std::string& path, int64_t mtime, int size) const;
    // Whether a failure entry of ours says that this version of the file does not decode.
    bool failed_before(const std::string& path, int64_t mtime) const;

    // Writes `image` (already no larger than the size) as the thumbnail of that size:
    // into a temporary file of mode 0600 next to it, then renamed over the name, so that a
    // reader never sees half a file. `width` and `height` are the original's. False when it
    // could not be written; nothing is left behind then.
    bool store(const std::string& path, int64_t mtime, int size, const Pixel_buffer& image,
               int64_t width, int64_t height) const;
    // Records that this version of the file does not decode (fail/<program>/).
    bool store_failure(const std::string& path, int64_t mtime) const;

    // Whether the path lies inside the cache itself: thumbnails are not made of thumbnails.
    bool inside(const std::string& path) const;
    // Where the thumbnail of `path` of that size lives (whether it exists or not).
    std::string path_of(const std::string& path, int size) const;
    std::string failure_path_of(const std::string& path) const;

private:
    bool write_atomically(const std::string& folder, const std::string& target,
                          const Pixel_buffer& image, const Png_texts& texts) const;

    std::string root_;
    std::string program_;
};

}  // namespace quovex
