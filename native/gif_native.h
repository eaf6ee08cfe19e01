#pragma once
// The platform's own GIF reader, for the decoder setting that asks for it: the first frame only,
// flattened to 32-bit pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quovex::native {

// Decodes the first frame of the GIF in `data` into rows of B, G, R, A bytes (width × 4 each,
// no padding). False when the platform cannot read it or its size is over `max_pixels`, which
// is checked before any pixels are decoded.
bool decode_first_frame_with_platform(const uint8_t* data, size_t size, std::vector<uint8_t>& bgra,
                                      int64_t& width, int64_t& height,
                                      int64_t max_pixels = int64_t{1} << 28);

}  // namespace quovex::native
