/*
 * Converts between the runtime's strings, colours and pixel rows and their Qt counterparts; both
 * view functions admit a buffer through the same check, and a rejected buffer or image comes back
 * as a null image or false.
 */
#include "native/qt_bridge.h"

#include <climits>

#include "native/image_io.h"

namespace quovex::native {

QString to_qt(const Str& s) {
    return QString::fromUtf8(s.text().data(), static_cast<qsizetype>(s.byte_length()));
}

Str from_qt(const QString& s) {
    return Str(s.toUtf8().toStdString());
}

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor color_of(int64_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

namespace {

bool fits(const uint8_t* bits, int64_t width, int64_t height, int64_t stride) {
    // The INT_MAX bounds keep the later casts to int exact, and being tested first they also keep
    // `width * 4` from overflowing.
    return bits && width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX &&
           stride >= width * 4;
}

}  // namespace

// Format_ARGB32 is B, G, R, A in memory on a little-endian machine, as our rows are.
QImage bgra_view(const uint8_t* bits, int64_t width, int64_t height, int64_t stride) {
    if (!fits(bits, width, height, stride)) return {};
    return QImage(bits, static_cast<int>(width), static_cast<int>(height),
                  static_cast<qsizetype>(stride), QImage::Format_ARGB32);
}

QImage bgra_view(uint8_t* bits, int64_t width, int64_t height, int64_t stride) {
    if (!fits(bits, width, height, stride)) return {};
    return QImage(bits, static_cast<int>(width), static_cast<int>(height),
                  static_cast<qsizetype>(stride), QImage::Format_ARGB32);
}

// Takes the image by value, so the conversion leaves the caller's pixels as they were.
bool bgra_pixels(QImage image, std::vector<uint8_t>& bgra, int64_t& width, int64_t& height) {
    bgra.clear();
    width = height = 0;
    if (image.isNull()) return false;
    image.convertTo(QImage::Format_ARGB32);
    // convertTo can itself leave a null image when memory runs out, hence the second test.
    if (image.isNull() || !copy_bgra_rows(image.constBits(), image.bytesPerLine(), image.width(),
                                          image.height(), bgra))
        return false;
    width = image.width();
    height = image.height();
    return true;
}

}  // namespace quovex::native
