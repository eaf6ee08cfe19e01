/*
 * Maps a source file to PNG entries on disk and checks each entry against that file before
 * trusting it. Path, URI and hash give the entry's name, so lookups and writes arrive at the same
 * place without an index. Reading goes from the named file through the PNG decoder to a comparison
 * of its text chunks with the URI and modification time. Writing builds those same chunks and
 * passes through one shared routine, for thumbnails and failure marks alike. The cache object
 * holds just its root and program name, and its methods change neither.
 */
#include "formats/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "formats/codec_support.h"
#include "formats/png.h"
#include "native/hashes.h"
#include "runtime/str.h"

namespace quovex {

namespace {

// A thumbnail of 1024 × 1024 pixels stored without any compression is 4 MiB; a file much
// larger than that is no thumbnail of ours to read.
constexpr int64_t kMaxThumbnailFile = 16 << 20;
// Thumbnails are written fast rather than small: they are written while the user waits for
// the next tile, and read back far more often than they are written.
constexpr int kPngLevel = 1;

// The whole of a small file, or nothing.
std::vector<uint8_t> read_small_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    read_file_bytes(path, kMaxThumbnailFile, bytes);
    return bytes;
}

// The result points into `texts`, so it is valid only while that list lives unchanged. With
// duplicate keys the first one wins.
const std::string* text_of(const Png_texts& texts, std::string_view key) {
    for (const auto& [k, v] : texts)
        if (k == key) return &v;
    return nullptr;
}

// Whether the text chunks name this file in this version.
bool describes(const Png_texts& texts, const std::string& uri, int64_t mtime) {
    const std::string* u = text_of(texts, "Thumb::URI");
    const std::string* m = text_of(texts, "Thumb::MTime");
    // The time is compared as text, so "0100" or "100.0" does not match 100. A missing chunk
    // counts as a mismatch.
    return u && m && *u == uri && *m == std::to_string(mtime);
}

// Creates the folder and its parents, each private to the user as the standard asks.
bool make_folders(const std::string& folder) {
    // Cuts the path at each slash and at its end: "/a/b" gives "/a" at 2, then "/a/b" at 4.
    // Starting at 1 skips the leading slash, which would give an empty part.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the end result must be
    // shown to be a directory.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string thumbnail_cache_root() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative value is passed over as if unset, and HOME is tried next.
    if (cache && *cache == '/') return std::string(cache) + "/thumbnails";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/thumbnails";
    return {};
}

std::string file_uri(const std::string& absolute_path) {
    // Letters, digits and the URI's unreserved and sub-delimiter marks stay: the thumbnail's
    // name is a hash of this text, the same as other programs make of it.
    return "file://" + percent_encoded(absolute_path, "!$&'()*+,-./:=@_~");
}

std::string thumbnail_file_name(const std::string& uri) {
    return native::md5_hex(uri) + ".png";
}

int64_t file_mtime_seconds(const std::string& path) {
    struct stat st {};
    // Lookups and stores refuse a negative time, so this result can be handed to them unchecked.
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtime);
}

Image_size fit_into_square(int64_t width, int64_t height, int64_t side) {
    if (width <= 0 || height <= 0) return {};
    if (width <= side && height <= side) return {width, height};
    // The longer side sets the scale: 4000 × 3000 into 256 gives 0.064 and so 256 × 192. For 5000
    // × 10 into 128 the height rounds to 0 and is raised to 1.
    double s = static_cast<double>(side) / static_cast<double>(std::max(width, height));
    return {std::max<int64_t>(1, std::llround(static_cast<double>(width) * s)),
            std::max<int64_t>(1, std::llround(static_cast<double>(height) * s))};
}

Thumbnail_cache::Thumbnail_cache(std::string root, std::string program)
    : root_(std::move(root)), program_(std::move(program)) {}

int Thumbnail_cache::size_for_box(int64_t width, int64_t height, int64_t box_width,
                                  int64_t box_height) {
    // The first match is the smallest because the table ascends. A 4000 × 3000 image for a 200 ×
    // 150 box fails at 128 × 96 and passes at 256 × 192, index 1. An image smaller than the box
    // never passes, as fitting does not enlarge.
    for (int i = 0; i < kThumbnailSizeCount; ++i) {
        Image_size fit = fit_into_square(width, height, kThumbnailSizes[i].side);
        if (fit.width >= box_width && fit.height >= box_height) return i;
    }
    return -1;
}

std::string Thumbnail_cache::path_of(const std::string& path, int size) const {
    if (!enabled() || size < 0 || size >= kThumbnailSizeCount) return {};
    return root_ + "/" + kThumbnailSizes[size].folder + "/" + thumbnail_file_name(file_uri(path));
}

std::string Thumbnail_cache::failure_path_of(const std::string& path) const {
    if (!enabled()) return {};
    return root_ + "/fail/" + program_ + "/" + thumbnail_file_name(file_uri(path));
}

bool Thumbnail_cache::inside(const std::string& path) const {
    // The slash check keeps a sibling such as "/c/thumbnails2/x" from counting as inside
    // "/c/thumbnails".
    return enabled() && path.size() > root_.size() && path.compare(0, root_.size(), root_) == 0 &&
           path[root_.size()] == '/';
}

Pixel_buffer Thumbnail_cache::find(const std::string& path, int64_t mtime, int size) const {
    if (!enabled() || mtime < 0 || size < 0) return {};
    std::string uri = file_uri(path);
    // Starts at the wanted size and climbs, so the caller may get more pixels than it asked for. A
    // missing, undecodable or outdated entry just moves the search on.
    for (int i = size; i < kThumbnailSizeCount; ++i) {
        std::vector<uint8_t> bytes = read_small_file(path_of(path, i));
        if (bytes.empty()) continue;
        Png_texts texts;
        Pixel_buffer pixels =
            C_Png::decode_pixels(bytes.data(), static_cast<int64_t>(bytes.size()), &texts);
        if (!pixels.empty() && describes(texts, uri, mtime)) return pixels;
    }
    return {};
}

bool Thumbnail_cache::failed_before(const std::string& path, int64_t mtime) const {
    if (!enabled() || mtime < 0) return false;
    std::vector<uint8_t> bytes = read_small_file(failure_path_of(path));
    if (bytes.empty()) return false;
    Png_texts texts;
    Pixel_buffer pixels =
        C_Png::decode_pixels(bytes.data(), static_cast<int64_t>(bytes.size()), &texts);
    // The time must match too, so a file changed since its failure gets another try.
    return !pixels.empty() && describes(texts, file_uri(path), mtime);
}

bool Thumbnail_cache::store(const std::string& path, int64_t mtime, int size,
                            const Pixel_buffer& image, int64_t width, int64_t height) const {
    // The size is checked here because it indexes the table below without a further test.
    if (!enabled() || mtime < 0 || size < 0 || size >= kThumbnailSizeCount || image.empty() ||
        inside(path))
        return false;
    Png_texts texts{{"Thumb::URI", file_uri(path)},
                    {"Thumb::MTime", std::to_string(mtime)},
                    {"Software", "Quovex"}};
    struct stat st {};
    // The byte count is optional: if stat fails the thumbnail is still written, and `describes`
    // does not look at it.
    if (::stat(path.c_str(), &st) == 0)
        texts.emplace_back("Thumb::Size", std::to_string(st.st_size));
    if (width > 0 && height > 0) {
        texts.emplace_back("Thumb::Image::Width", std::to_string(width));
        texts.emplace_back("Thumb::Image::Height", std::to_string(height));
    }
    std::string folder = root_ + "/" + kThumbnailSizes[size].folder;
    return write_atomically(folder, path_of(path, size), image, texts);
}

bool Thumbnail_cache::store_failure(const std::string& path, int64_t mtime) const {
    if (!enabled() || mtime < 0 || inside(path)) return false;
    // One pixel is enough, but not zero: `failed_before` takes an entry only when it decodes to a
    // non-empty image.
    Pixel_buffer mark = Pixel_buffer::black(1, 1);
    Png_texts texts{{"Thumb::URI", file_uri(path)},
                    {"Thumb::MTime", std::to_string(mtime)},
                    {"Software", "Quovex"}};
    return write_atomically(root_ + "/fail/" + program_, failure_path_of(path), mark, texts);
}

bool Thumbnail_cache::write_atomically(const std::string& folder, const std::string& target,
                                       const Pixel_buffer& image, const Png_texts& texts) const {
    if (!make_folders(folder)) return false;
    // mkstemp makes the file with mode 0600; the name cannot clash with another writer's.
    std::string temporary = target + ".XXXXXX";
    // mkstemp replaces the six X's in the string itself, so `temporary` holds the real name from
    // here on. Lying beside the target keeps the later rename within one folder.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    std::FILE* file = ::fdopen(fd, "wb");
    // Until fdopen succeeds the descriptor is ours to close; afterwards fclose closes it.
    if (!file) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    bool ok = C_Png::write_pixels(image, file, texts, kPngLevel);
    // `ok` stands last so that the flush and the close run even after a failed encode; put first,
    // it would skip fclose and leak the file. Both can report a late write error, such as a full
    // disk, and that must stop the rename.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace quovex
