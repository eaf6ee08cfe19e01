// The menu description parser over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/menu.h"

// Parses the input as it stands, then again with a shortcut added by with_shortcut; the results of
// both are discarded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const Str text(std::string_view(reinterpret_cast<const char*>(data), size));
    parse_menu(text);
    parse_menu(C_Menu::with_shortcut(text, "Ctrl+F"));
    return 0;
}
