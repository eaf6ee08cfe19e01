#pragma once
// The platform's image readers, for the formats the program leaves to them (BMP, the icon and
// cursor files, XPM). Pixels come back as rows of B, G, R, A bytes, width × 4 each.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quovex::native {

// Decodes `data` with the reader of `format` ("bmp", "ico", "cur", "xpm") and no other: the
// content is never used to pick a different reader. Of an icon or cursor file with several
// images the largest is taken. Sizes beyond `max_pixels` are refused before decoding where
// the header tells them, and the reader may never allocate more than they need. False (and
// nothing in `bgra`) for anything the reader rejects.
bool decode_with_platform(const uint8_t* data, size_t size, const char* format, int64_t max_pixels,
                          std::vector<uint8_t>& bgra, int64_t& width, int64_t& height);

// Rows of 4-byte pixels copied out of a buffer whose rows are `bytes_per_line` apart, packed
// at width × 4 each. False when the buffer is missing or the size is not positive.
bool copy_bgra_rows(const uint8_t* first_row, int64_t bytes_per_line, int64_t width, int64_t height,
                    std::vector<uint8_t>& bgra);

}  // namespace quovex::native
