#include "formats/codec_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "runtime/atomic_file.h"
#include "runtime/file_stream.h"

namespace quovex {

int64_t reduce_divisor(reduce_size reduce) {
    switch (reduce) {
        case reduce_size::HALF: return 2;
        case reduce_size::QUAR: return 4;
        case reduce_size::EIGH: return 8;
        default: return 1;
    }
}

bool within_pixel_budget(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kPixelBudget / height;
}

namespace {

// `per_byte` pixels for each byte of the file, at least `floor`, at most the budget.
int64_t pixels_for_size(int64_t file_size, int64_t per_byte, int64_t floor) {
    if (file_size <= 0 || per_byte <= 0) return 0;
    if (file_size > kPixelBudget / per_byte) return kPixelBudget;
    return std::min(kPixelBudget, std::max(floor, file_size * per_byte));
}

}  // namespace

int64_t plausible_pixels(int64_t file_size, int64_t max_pixels_per_byte) {
    return pixels_for_size(file_size, max_pixels_per_byte, int64_t{1} << 20);
}

int64_t affordable_pixels(int64_t file_size, int64_t pixels_per_byte) {
    return pixels_for_size(file_size, pixels_per_byte, kAlwaysAffordablePixels);
}

int64_t reachable_rows(int64_t data_bytes, int64_t max_ratio, int64_t row_bytes) {
    if (data_bytes <= 0 || max_ratio <= 0 || row_bytes <= 0) return 0;
    // Past this, the rows are beyond any pixel budget anyway; it keeps the product in range.
    constexpr int64_t kEnough = int64_t{1} << 40;
    int64_t out = std::min(data_bytes, kEnough / max_ratio) * max_ratio;
    return out / row_bytes + (out % row_bytes != 0 ? 1 : 0);
}

Ref<C_Memory_stream_contig> read_image_file(const Str& file_name) {
    if (open_read(file_name)->size() > kMaxImageFileBytes) return C_Memory_stream_contig::create();
    try {
        return memory_from_file(file_name);
    } catch (const std::bad_alloc&) {
        return C_Memory_stream_contig::create();
    }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
void poison(const uint8_t* bytes, size_t length) {
    ASAN_POISON_MEMORY_REGION(bytes, length);
}
void unpoison(const uint8_t* bytes, size_t length) {
    ASAN_UNPOISON_MEMORY_REGION(bytes, length);
}
#else
void poison(const uint8_t*, size_t) {}
void unpoison(const uint8_t*, size_t) {}
#endif

// Reads the whole regular file of at most `max_bytes` into the memory that `room` (size, out)
// gives for its size (false when there is none): the bytes read (fewer when the file shrank
// meanwhile), or -1.
template <typename Room>
int64_t read_whole_file(const std::string& path, int64_t max_bytes, Room room) {
    int64_t file_size = 0;
    int fd = open_regular_file(path.c_str(), O_RDONLY, &file_size);
    if (fd < 0) return -1;
    auto size = static_cast<size_t>(file_size);
    uint8_t* out = nullptr;
    bool ok = file_size <= max_bytes && room(size, out);
    size_t done = 0;
    while (ok && done < size) {
        ssize_t got = ::read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // a file that shrank meanwhile ends early
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    return ok ? static_cast<int64_t>(done) : -1;
}

}  // namespace

bool read_file_bytes(const std::string& path, int64_t max_bytes, std::vector<uint8_t>& out) {
    out.clear();
    int64_t done = read_whole_file(path, max_bytes, [&](size_t size, uint8_t*& bytes) {
        try {
            out.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        bytes = out.data();
        return true;
    });
    out.resize(done < 0 ? 0 : static_cast<size_t>(done));
    return done >= 0;
}

void File_buffer::Unmap::operator()(uint8_t* bytes) const {
    unpoison(bytes, length);  // memory mapped here later must not stay marked
    ::munmap(bytes, length);
}

bool File_buffer::read(const std::string& path, int64_t max_bytes) {
    size_ = 0;
    if (data_) unpoison(data_.get(), capacity_);
    int64_t done = read_whole_file(path, max_bytes, [&](size_t size, uint8_t*& bytes) {
        if (size > capacity_ || !data_) {
            data_.reset();
            capacity_ = 0;
            // A little room over, so that the next photo, a bit larger, fits too. The pages
            // are mapped in one go rather than faulted in one by one as the read fills them:
            // on a virtual machine that is a third of the time of a photo's first read.
            size_t want = std::max<size_t>(size + size / 8, 4096);
            void* mapped = ::mmap(nullptr, want, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (mapped == MAP_FAILED) return false;
            data_ = std::unique_ptr<uint8_t, Unmap>(static_cast<uint8_t*>(mapped), Unmap{want});
            capacity_ = want;
        }
        bytes = data_.get();
        return true;
    });
    size_ = std::max<int64_t>(done, 0);
    // A decoder reading past the file's end reads the room over, which a sanitizer build
    // reports as it would past a buffer of the file's size.
    if (data_) poison(data_.get() + size_, capacity_ - static_cast<size_t>(size_));
    return done >= 0;
}

void File_buffer::trim(int64_t bytes) {
    if (static_cast<int64_t>(capacity_) <= bytes) return;
    data_.reset();
    capacity_ = 0;
    size_ = 0;
}

Ref<C_Bitmap> budgeted_bitmap(int64_t width, int64_t height) {
    if (!within_pixel_budget(width, height)) return {};
    return C_Bitmap::new_bitmap(32, width, height);
}

Ref<C_Bitmap> bitmap_from_pixels(const uint8_t* pixels, int64_t width, int64_t height,
                                 int64_t stride, bool swap_red_blue) {
    if (!pixels || stride < width * 4) return {};
    auto bitmap = budgeted_bitmap(width, height);
    if (bitmap.is_none()) return {};
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels + y * stride;
        uint8_t* dst = bitmap->row(y);
        if (!swap_red_blue) {
            std::memcpy(dst, src, static_cast<size_t>(width) * 4);
            continue;
        }
        for (int64_t x = 0; x < width; ++x, src += 4, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
    bitmap->changed();
    return bitmap;
}

bool all_opaque(const C_Bitmap& bitmap) {
    for (int64_t y = 0; y < bitmap.height(); ++y) {
        const uint8_t* row = bitmap.row(y);
        for (int64_t x = 0; x < bitmap.width(); ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

Output_file open_output(const Str& file_name) {
    Output_file output;
    output.target = file_name;
    if (file_name.empty()) return output;
    output.temporary = Atomic_file::create_temporary(file_name);
    if (output.temporary.empty()) return output;
    output.file = std::fopen(output.temporary.text().c_str(), "wb");
    if (!output.file) Atomic_file::discard(output.temporary);
    return output;
}

bool close_output(Output_file& output, bool written_ok) {
    if (!output.file) return false;
    bool ok = written_ok && std::fflush(output.file) == 0 && !std::ferror(output.file);
    ok = std::fclose(output.file) == 0 && ok;
    output.file = nullptr;
    if (ok) return Atomic_file::commit(output.temporary, output.target);
    Atomic_file::discard(output.temporary);
    return false;
}

bool write_whole_file(const Str& file_name, const uint8_t* data, size_t size) {
    Output_file output = open_output(file_name);
    if (!output.file) return false;
    bool ok = data && std::fwrite(data, 1, size, output.file) == size;
    return close_output(output, ok);
}

}  // namespace quovex
