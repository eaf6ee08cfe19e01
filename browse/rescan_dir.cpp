#include "browse/rescan_dir.h"

#include <string>
#include <vector>

#include "runtime/file_path.h"

namespace quovex {

namespace {

// Plain strings only: nothing the main thread counts references on crosses over.
class Listing_job : public Thread_job {
public:
    explicit Listing_job(std::string dir) : directory(std::move(dir)) {}
    void run(const std::atomic<bool>&) override {
        for (const auto& path : list_directory_paths(Str(directory))) paths.push_back(path.text());
    }
    std::string directory;
    std::vector<std::string> paths;
};

}  // namespace

DynAStr list_directory_paths(const Str& directory) {
    Str dir = File_path::with_trailing_separator(directory);
    DynAStr names, paths;
    File_path::list(dir, names);
    for (const auto& name : names) paths.add(dir + name);
    return paths;
}

std::unique_ptr<Thread_job> C_Rescan_dir::make_job() { return std::make_unique<Listing_job>(directory.text()); }

void C_Rescan_dir::take_results(Thread_job& job) {
    files.clear();
    for (auto& path : static_cast<Listing_job&>(job).paths) files.add(Str(std::move(path)));
}

const DynAStr& C_Rescan_dir::take_files() {
    collect();
    return files;
}

}  // namespace quovex
