/*
 * Joins the window's caption from a base text, a path and what is known of the file or directory,
 * keeping no state. C_Additional_collage::set_caption passes the text through with_product_name
 * before it is shown.
 */
#include "viewer/captions.h"

#include <string>

#include "runtime/file_path.h"
#include "runtime/localize_str.h"

namespace quovex {

Str image_caption(const Str& base, const Str& path, int64_t width, int64_t height, double size) {
    // With no positive size only this part is dropped; the space before it stays at the caption's
    // end.
    Str size_part = size > 0 ? File_path::size_text(size) : Str();
    return base + " - " + path + " " + Str(std::to_string(width)) + "x" +
           Str(std::to_string(height)) + " " + size_part;
}

// Broken tiles and the lines beside thumbnails show this text too, so a new wording appears there
// as well.
Str unreadable_text(unreadable why) {
    switch (why) {
        case unreadable::EMPTY: return tr(Txt::Additional_collage_Unreadable_empty);
        case unreadable::NOT_PICTURE: return tr(Txt::Additional_collage_Unreadable_not_picture);
        case unreadable::TRUNCATED: return tr(Txt::Additional_collage_Unreadable_truncated);
        case unreadable::DAMAGED: return tr(Txt::Additional_collage_Unreadable_damaged);
        case unreadable::TOO_LARGE: return tr(Txt::Additional_collage_Unreadable_too_large);
        case unreadable::UNSUPPORTED: return tr(Txt::Additional_collage_Unreadable_unsupported);
        case unreadable::NOT_OPENED: return tr(Txt::Additional_collage_Unreadable_not_opened);
        case unreadable::NOT_KNOWN: break;
    }
    // Reached for NOT_KNOWN and for a value without a case above.
    return tr(Txt::Additional_collage_Unreadable);
}

Str unreadable_caption(const Str& base, const Str& path, unreadable why, double size) {
    Str size_part = size > 0 ? File_path::size_text(size) : Str();
    return base + " - " + path + " " + unreadable_text(why) + " " + size_part;
}

Str directory_caption(const Str& base, const Str& dir, const Str& files_word, int64_t count) {
    return base + " - " + dir + " [" + files_word + ":" + Str(std::to_string(count)) + "]";
}

Str scanning_caption(const Str& base, const Str& dir) {
    return base + " - " + dir + " ... scanning";
}

Str with_product_name(const Str& text, const Str& program_path) {
    Str file = File_path::file_name_of(program_path);
    Str ext = File_path::extension_of(file);
    Str name = Str(file.view().substr(0, file.view().size() - ext.view().size()));
    // A path that leaves no base name changes nothing; the code below needs a first character.
    if (name.empty()) return text;
    Str product = name.char_at(0).upper() + name.substring(1, name.length() - 1);
    std::string out = text.text();
    const std::string word = "Quovex";
    // The search goes on behind the inserted name. For a program called Quovex2 it would otherwise
    // find the word inside its own replacement again and never end; a match at 0 continues from 7.
    for (auto at = out.find(word); at != std::string::npos;
         at = out.find(word, at + product.text().size()))
        out.replace(at, word.size(), product.text());
    return Str(std::move(out));
}

}  // namespace quovex
