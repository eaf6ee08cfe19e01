#pragma once
// Loading an image entry: learning its size from the header, decoding it fully or reduced for
// the box it fills, and saving its image under another name.

#include <cstdint>
#include <optional>

#include "browse/entry_list.h"
#include "browse/image.h"
#include "formats/probe.h"

namespace quovex {

class C_Form;

// File details, and with a box the shown size fitted into it (never enlarged; a 1 × 1 box keeps
// the native size): from the header when the size is still unknown, which sets width and height
// (or needs_full_load when the header gives no plausible size, shown 100 × 100), else from the
// size already known.
void probe_image(C_Image& entry, int64_t box_width, int64_t box_height);
// The two halves of probe_image: what the header says of the size (any thread; nothing for the
// formats whose header is not taken for it: they are decoded to learn it), and taking that
// into the entry for a box.
std::optional<Image_size> probe_entry_size(const Str& file_name);
void take_probed_size(C_Image& entry, std::optional<Image_size> probed, int64_t box_width,
                      int64_t box_height);

// The whole image, by the file's effective extension: a GIF into `gif`, anything else into
// `bitmap` (redrawn onto opaque black); then the native size. Nothing when already loaded.
// The pixels are for showing: in the monitor's colours when a display profile is set.
void load_image(C_Image& entry);
// The same in the file's own colours (sRGB) whatever the monitor: for an entry of one's own
// whose pixels are written out.
void load_image_as_file(C_Image& entry);

// The entry's picture `held` (its bitmap, its GIF's frame or its thumb) in the file's colours,
// for what writes pixels out (a saved file, the clipboard, print), so that no monitor's
// colours leave the program: `held` itself unless it was converted for showing, else the
// entry's own pixels (`file_colours`) or the file decoded afresh, as turned, mirrored and
// inverted as the entry's bitmap is (the running frame of an animation). NONE when the file no
// longer decodes.
Ref<C_Bitmap> file_colours_picture(C_Image& entry, const Ref<C_Bitmap>& held);

// Gives the entry a picture that has no file behind it (pasted, cut): shown in the monitor's
// colours when there is a display profile, its own pixels kept for what is written out.
void take_unfiled_picture(C_Image& entry, const Ref<C_Bitmap>& own);

// A decode for a box of `box_width` × `box_height` pixels: JPEG (and PNG, which always
// decodes whole) reduced by the largest of 1/8, 1/4, 1/2 that still fills the box, into
// `thumb`; the full load when no reduction is worth it.
void load_image_fitting(C_Image& entry, int64_t box_width, int64_t box_height);

// Writes the entry's image (the GIF's frame `frame` for a GIF) to `target`, the writer chosen
// by its extension, with what the entry's file carries (EXIF with orientation 1, XMP, colour
// profile) where the format holds it. A JPEG file saved under a JPEG name without a turn,
// mirror or inversion is copied as it is. Nothing to save is reported through `form`.
bool save_image(C_Image& entry, const Ref<C_Form>& form, const Str& target, int64_t frame);

}  // namespace quovex
