#pragma once
// Painters on devices other than pixel rows, for the native layer's own use (printers).

#include <QPaintDevice>
#include <cstdint>

namespace quovex::native {

// Opens a painter (painter.h) on `device`, which must outlive end_painter. 0 when the device
// cannot be painted (for a printer: the document could not begin).
int64_t painter_for_device(QPaintDevice* device);

}  // namespace quovex::native
