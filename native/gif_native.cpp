#include "native/gif_native.h"
#include "native/qt_bridge.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace quovex::native {

bool decode_first_frame_with_platform(const uint8_t* data, size_t size, std::vector<uint8_t>& bgra,
                                      int64_t& width, int64_t& height, int64_t max_pixels) {
    bgra.clear();
    width = height = 0;
    if (!data || size == 0 || max_pixels < 1) return false;
    // fromRawData wraps the caller's bytes without copying; they outlive the reader.
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer, "gif");
    QSize declared = reader.size();
    if (declared.isValid() &&
        (declared.isEmpty() || declared.width() > max_pixels / declared.height()))
        return false;
    // Qt's own allocation guard, in megabytes, set to our budget so neither refuses first.
    int64_t limit_mb = max_pixels * 4 / (1024 * 1024) + 1;
    reader.setAllocationLimit(static_cast<int>(std::min<int64_t>(limit_mb, 1 << 30)));
    QImage image;
    if (!reader.read(&image) || image.isNull()) return false;
    int64_t w = image.width(), h = image.height();
    if (w < 1 || h < 1 || w > max_pixels / h) return false;
    return bgra_pixels(image, bgra, width, height);
}

}  // namespace quovex::native
