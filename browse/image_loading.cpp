#include "browse/image_loading.h"

#include "formats/format_names.h"
#include "formats/probe.h"
#include "runtime/file_path.h"

namespace quovex {

void probe_image(C_Image& entry, int64_t box_width, int64_t box_height) {
    if (entry.is_none()) return;
    bool probe = entry.width == 0 && entry.height == 0 && box_width > 0 && box_height > 0;
    Image_size size;
    if (probe) size = probe_file(entry.file_name);
    if (entry.file_size == 0) {
        file_detail details = File_path::details(entry.file_name);
        entry.file_size = details.size;
        entry.created = details.created;
        entry.modified = details.modified;
    }
    if (!probe) return;
    Str ext = effective_extension(entry.file_name);
    if (ext == ".wmf" || ext == ".emf" || ext == ".flic" || ext == ".webp") return;
    Probe_fit fit = fit_probed_size(size.width, size.height, box_width, box_height);
    if (!fit.needs_full_load) {
        entry.width = size.width;
        entry.height = size.height;
    }
    entry.needs_full_load = entry.needs_full_load || fit.needs_full_load;
    entry.shown_width = fit.shown_width;
    entry.shown_height = fit.shown_height;
}

}  // namespace quovex
