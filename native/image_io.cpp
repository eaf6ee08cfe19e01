#include "native/image_io.h"
#include "native/qt_bridge.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace quovex::native {

namespace {

bool within(int64_t width, int64_t height, int64_t max_pixels) {
    return width > 0 && height > 0 && width <= max_pixels / height;
}

int64_t area(const QSize& size) {
    return size.isValid() ? int64_t{size.width()} * size.height() : 0;
}

// Icon and cursor files hold one picture in several sizes; the largest shows best in a
// viewer. Only the directory and the image headers are read to choose, and only as many
// entries as the file has room for (6 bytes of header, 16 a directory entry), whatever
// count the header gives.
void jump_to_largest(QImageReader& reader, size_t file_size) {
    int count = static_cast<int>(
        std::min<size_t>(static_cast<size_t>(std::max(reader.imageCount(), 0)), file_size / 16));
    if (count <= 1) return;
    int best = 0;
    int64_t best_area = -1;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) continue;
        int64_t a = area(reader.size());
        if (a > best_area) {
            best = i;
            best_area = a;
        }
    }
    reader.jumpToImage(best);
}

}  // namespace

bool copy_bgra_rows(const uint8_t* first_row, int64_t bytes_per_line, int64_t width, int64_t height,
                    std::vector<uint8_t>& bgra) {
    bgra.clear();
    if (!first_row || width <= 0 || height <= 0 || bytes_per_line < width * 4) return false;
    try {
        bgra.resize(static_cast<size_t>(width * height * 4));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int64_t y = 0; y < height; ++y)
        std::memcpy(bgra.data() + y * width * 4, first_row + y * bytes_per_line,
                    static_cast<size_t>(width * 4));
    return true;
}

bool decode_with_platform(const uint8_t* data, size_t size, const char* format, int64_t max_pixels,
                          std::vector<uint8_t>& bgra, int64_t& width, int64_t& height) {
    bgra.clear();
    width = height = 0;
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX) || max_pixels <= 0) return false;

    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // The reader's own ceiling, in MiB, for the pixel memory of the image it decodes: our
    // budget at four bytes a pixel, so that headers that give no size up front are bounded too.
    int64_t limit_mib = std::min<int64_t>((max_pixels * 4 + (1 << 20) - 1) >> 20, INT_MAX);
    reader.setAllocationLimit(static_cast<int>(limit_mib));
    jump_to_largest(reader, size);

    QSize announced = reader.size();
    if (announced.isValid() && !within(announced.width(), announced.height(), max_pixels))
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return false;
    if (!within(image.width(), image.height(), max_pixels)) return false;
    return bgra_pixels(image, bgra, width, height);
}

}  // namespace quovex::native
