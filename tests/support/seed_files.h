#pragma once
// The fuzzers' seed files (tests/fuzz_seeds/<target>/), for the tests that replay them through
// the same entry points.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quovex::test_support {

// The folder is in the source tree (QUOVEX_TESTS_DIR, set by the build: a compiler cache may
// make __FILE__ relative); the build tree has no copy of it.
inline std::filesystem::path seed_folder(const char* target) {
    return std::filesystem::path(QUOVEX_TESTS_DIR) / "fuzz_seeds" / target;
}

// The files of a target's folder, sorted, so that a failure names the same file every run.
inline std::vector<std::filesystem::path> seed_files(const char* target) {
    std::vector<std::filesystem::path> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(seed_folder(target), missing))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<uint8_t> read_seed(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

}  // namespace quovex::test_support
