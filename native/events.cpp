/*
 * Derives a key event's code and text from a virtual key code, leaving the modifier flags
 * untouched.
 */
#include "native/events.h"

namespace quovex {

void set_key_from_virtual(St_key_info& info, int64_t k) {
    // Codes matched by no branch below keep these values: 112 leaves key 112 and empty text.
    info.key = k;
    info.text = Str();
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) {
        info.text = Str(std::string(1, static_cast<char>(k)));
        return;
    }
    if (k == vk::BACK || k == vk::RETURN || k == vk::SPACE) {
        info.text = Str(std::string(1, static_cast<char>(k)));
        return;
    }
    struct Punctuation {
        int64_t code, alternative;
        const char* text;
    };
    // Either code selects the row, so 60 and 188 both give "<" with key 0.
    static constexpr Punctuation table[] = {{58, 186, ";"},  {60, 188, "<"}, {62, 190, ">"},
                                            {63, 191, "/"},  {64, 192, "~"}, {91, 219, "["},
                                            {92, 220, "\\"}, {93, 221, "]"}, {94, 222, "'"}};
    for (const auto& p : table) {
        if (k == p.code || k == p.alternative) {
            info.text = p.text;
            info.key = 0;
            return;
        }
    }
}

}  // namespace quovex
