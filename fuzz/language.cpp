// Language files over arbitrary bytes: loading one, and bringing it up to date with the table
// when the English file is written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_dir.h"
#include "runtime/localize_str.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const std::string dir = fuzz::scratch_dir() + "/";
    fuzz::write_bytes(dir + "Fuzz_XX.lng", data, size);
    // Without the English file of the last run, writing it counts as a change of the table,
    // which is what updates the other files.
    ::unlink((dir + "English_EN.lng").c_str());
    Localize_str service{Str(dir), Str(dir)};
    service.load_language("XX", false);
    service.list_languages();
    service.ensure_default_language_file("EN", "English");
    service.load_language("XX", false);
    return 0;
}
