#pragma once
// Inside native/ only: the platform's logical coordinates. Qt places widgets and reports mouse
// positions in logical pixels, which are device pixels divided by the screen's device-pixel
// ratio; the layers above speak points and device pixels (native/system.h). Each conversion
// is the screen's density at work (runtime/pixel_density.h).

#include <cstdint>

namespace quovex::native {

int logical_from_device(int64_t device_px);
int64_t device_from_logical(double logical_px);
int logical_from_points(double points);
double points_from_logical(double logical_px);

}  // namespace quovex::native
