#pragma once
// The clipboard: plain text, lists of files that file managers can paste, and pictures.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/str.h"

namespace quovex::native {

QUOVEX_ENUM(file_drop_op, COPY, MOVE)

// An empty text clears the clipboard.
void clipboard_set_text(const Str& text);
Str clipboard_text();
// Offers the files as text/uri-list, as GNOME's copied-files list (which says copy or cut),
// with KDE's cut mark for MOVE, and as plain text of the paths, one a line. Relative names are
// taken from the current directory; an empty list clears the clipboard.
void clipboard_set_files(const DynAStr& names, file_drop_op op);
// The local files named by the clipboard's URI list, in order; empty when there are none.
DynAStr clipboard_files();

// The clipboard's picture as rows of B, G, R, A bytes, width × 4 each; false when it holds
// none, or one of more than `max_pixels` pixels.
bool clipboard_image(std::vector<uint8_t>& bgra, int64_t& width, int64_t& height,
                     int64_t max_pixels);
// Puts a copy of the pixels (rows `stride` bytes apart, B, G, R, A) on the clipboard as a
// picture; nothing happens for a missing buffer or a size that is not positive.
void clipboard_set_image(const uint8_t* bgra, int64_t width, int64_t height, int64_t stride);

// "file://" + the absolute path with every byte but letters, digits, "-._~" and "/"
// percent-encoded.
std::string file_uri(std::string_view absolute_path);
// Each file's URI ended by CR LF, as RFC 2483 writes text/uri-list.
std::string uri_list_payload(const DynAStr& absolute_names);
// "copy" or "cut", then one URI a line, without a final line end: what Nautilus reads.
std::string gnome_copied_files_payload(const DynAStr& absolute_names, file_drop_op op);

}  // namespace quovex::native
