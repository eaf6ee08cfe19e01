#pragma once
// What the benchmarks on photos share: their scratch folder, the JPEGs of a folder in name
// order, and taking their own "--name=value" flags off the command line before Google
// Benchmark reads the rest.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace quovex::bench {

// Kept between runs, so generated photos are made once.
inline std::string bench_root() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/quovex-bench";
}

// The .jpg and .jpeg files of `folder` (any case), as absolute paths in name order.
inline std::vector<std::string> photo_files(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".jpg" || ext == ".jpeg")
            out.push_back(std::filesystem::absolute(e.path()).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Flag {
    const char* prefix;  // "--photos="
    std::string* value;
};

// Sets each flag given as prefix + value and removes it from argv; the rest stays in order.
inline void take_flags(int& argc, char** argv, std::initializer_list<Flag> flags) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        bool taken = false;
        for (const Flag& f : flags) {
            size_t n = std::strlen(f.prefix);
            if (std::strncmp(argv[i], f.prefix, n) != 0) continue;
            *f.value = argv[i] + n;
            taken = true;
            break;
        }
        if (!taken) argv[kept++] = argv[i];
    }
    argc = kept;
}

}  // namespace quovex::bench
