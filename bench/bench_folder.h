#pragma once
// A temporary folder for a benchmark's files: made when first needed, removed at exit.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quovex::bench {

class Bench_folder {
public:
    // `prefix` names the folder under the system's temporary directory.
    explicit Bench_folder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Bench_folder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    Bench_folder(const Bench_folder&) = delete;
    Bench_folder& operator=(const Bench_folder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }
    // The files the benchmark wrote into it.
    const std::vector<std::string>& names() const { return names_; }

protected:
    std::vector<std::string> names_;

private:
    std::string path_;
};

}  // namespace quovex::bench
