// The settings file parser over an arbitrary file, through the store that reads it: every
// kind of read, then a rewrite of one value.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_dir.h"
#include "runtime/config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("XDG_CONFIG_HOME", quovex::fuzz::scratch_dir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const auto& dir = fuzz::scratch_dir();
    fuzz::write_bytes(dir + "/quovex/Fuzz.conf", data, size);
    for (const char* section : {"Main", "a]b"}) {
        auto store = C_Config::open_for_write("Fuzz", area::USER, section);
        for (const char* name : {"Title", "x", "a=b"}) {
            store->read_string(name);
            store->read_int(name);
            store->read_bool(name);
            store->read_real(name);
        }
        store->write_int("x", static_cast<int64_t>(size));
    }
    return 0;
}
