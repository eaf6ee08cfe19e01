#pragma once
// The file-reading targets need their input as a file: one scratch folder per fuzzing process,
// in memory when /dev/shm exists, so that each run costs no disk writes.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace quovex::fuzz {

// The folder, made on first use; it lives as long as the process.
inline const std::string& scratch_dir() {
    static const std::string dir = [] {
        std::string pattern = "/dev/shm/quovex-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            pattern = "/tmp/quovex-fuzz-XXXXXX";
            if (!::mkdtemp(pattern.data())) std::abort();
        }
        return pattern;
    }();
    return dir;
}

// Writes the bytes to `path` whole, replacing what was there.
inline void write_bytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace quovex::fuzz
