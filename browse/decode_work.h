#pragma once
// What a decoding worker does with one job: plain inputs in, plain pixels out, safe on any
// thread. The choices between a reduced and a whole decode are the ones the views make on
// the main thread (which entries, which reduction); only where the work runs has moved.

#include <atomic>
#include <cstdint>

#include "browse/decode_pool.h"
#include "formats/codec_support.h"

namespace quovex {

// Whether a tile of box_width × box_height takes the whole image (an image less than twice the
// box in either direction) rather than a reduced decode.
bool tile_takes_whole_image(int64_t width, int64_t height, int64_t box_width, int64_t box_height);
// The reduction of a reduced tile decode: the largest of 1/8, 1/4, 1/2 that still fills the
// box (1/2 when none does).
reduce_size tile_reduction(int64_t width, int64_t height, int64_t box_width, int64_t box_height);

// Whether a width × height picture is drawn into a tile of that size stretched whole (the
// aspect ratios within 10 %) rather than cut to the tile's proportions.
bool tile_stretches(int64_t width, int64_t height, int64_t tile_width, int64_t tile_height);

// Runs the job (see Decode_kind): QUICK looks in the thumbnail cache, then for the embedded
// EXIF thumbnail of a JPEG; TILE decodes for the box and writes the cache; VIEW decodes a JPEG
// scaled in the DCT to the box; FULL decodes the whole image. Checks `cancel` during long
// decodes.
Decode_result run_decode_job(const Decode_job& job, const std::atomic<bool>& cancel);

}  // namespace quovex
