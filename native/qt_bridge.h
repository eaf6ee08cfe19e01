#pragma once
// Inside native/ only: the conversions every room of this layer needs between our types and
// Qt's — text, colours and pixel rows — in one place.

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "runtime/str.h"

namespace quovex::native {

QString to_qt(const Str& s);
Str from_qt(const QString& s);

// Colours are 0xAABBGGRR values of which the low 24 bits count.
QColor color_of(int64_t c);

// A view over the caller's B, G, R, A rows (no copy); a null image when they cannot be one.
// Over const rows the view is read-only: painting on it would paint on a copy.
QImage bgra_view(const uint8_t* bits, int64_t width, int64_t height, int64_t stride);
// Over writable rows: painting on the view paints on the rows.
QImage bgra_view(uint8_t* bits, int64_t width, int64_t height, int64_t stride);

// The image's pixels as tightly packed B, G, R, A rows; false (and nothing) for an empty image.
bool bgra_pixels(QImage image, std::vector<uint8_t>& bgra, int64_t& width, int64_t& height);

}  // namespace quovex::native
