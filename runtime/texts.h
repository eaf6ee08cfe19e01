#pragma once
// Positions of the program's localisable texts. Code shows a text by its position in the
// table: tr(Txt::Vistrel_files). The order is the order of builtin_texts.def.

#include <cstdint>

namespace quovex {

enum class Txt : int {
#define QUOVEX_SECTION(section) section_##section,
#define QUOVEX_TEXT(section, key, text) section##_##key,
#include "runtime/builtin_texts.def"
#undef QUOVEX_SECTION
#undef QUOVEX_TEXT
    count
};

constexpr int64_t kTextCount = static_cast<int64_t>(Txt::count);

}  // namespace quovex
