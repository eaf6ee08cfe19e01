#include "browse/rescan_dir.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "browse/header_cache.h"
#include "browse/image.h"
#include "browse/image_loading.h"
#include "runtime/file_path.h"

namespace quovex {

// What the listing thread hands over while it runs.
struct C_Rescan_dir::Outbox {
    std::mutex lock;
    std::vector<Listed_file> ready;
    size_t taken = 0;  // of `ready`, from the front
    bool ended = false;
    int64_t found = -1;
    std::function<void()> wake;

    // Adds a batch; true when the window should be woken (nothing was waiting).
    bool put(std::vector<Listed_file>& batch, bool last, int64_t found_count) {
        std::lock_guard<std::mutex> hold(lock);
        bool was_empty = taken == ready.size();
        if (was_empty) {
            ready.clear();
            taken = 0;
        }
        for (auto& f : batch) ready.push_back(std::move(f));
        batch.clear();
        if (last) {
            ended = true;
            found = found_count;
        }
        return was_empty && (ready.size() > taken || last);
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// The first batch is small, so the first screen comes at once; later ones go out as time
// passes, so the window takes them in steps that never hold it up.
constexpr size_t kFirstBatch = 96;
constexpr size_t kLargestBatch = 4096;
constexpr auto kBatchInterval = std::chrono::milliseconds(25);

// Plain strings only: nothing the main thread counts references on crosses over.
class Listing_job : public Thread_job {
public:
    Listing_job(std::string dir, std::shared_ptr<C_Rescan_dir::Outbox> box)
        : directory(std::move(dir)), outbox(std::move(box)) {}

    void run(const std::atomic<bool>& stop) override {
        if (!outbox) {
            for (const auto& path : list_directory_paths(Str(directory)))
                paths.push_back(path.text());
            return;
        }
        list_pictures(stop);
    }

    std::string directory;
    std::vector<std::string> paths;  // the plain listing

    // The window's listing.
    std::shared_ptr<C_Rescan_dir::Outbox> outbox;
    std::vector<std::string> given;
    sort_by order = sort_by::BY_NAME;
    bool descending = false;
    std::string cache_file;

private:
    // A file found, and whether it was still there when its details were read.
    struct Found {
        Listed_file file;
        bool gone = false;
    };

    static void read_details(Found& f) {
        file_detail d = File_path::details(Str(f.file.path));
        f.gone = d.attributes == 0;
        f.file.file_size = d.size;
        f.file.created = d.created;
        f.file.modified = d.modified;
    }

    void list_pictures(const std::atomic<bool>& stop) {
        std::vector<Found> files;
        std::unordered_set<std::string> seen;
        // Whether a name is a picture's depends only on its last two extensions: asked once
        // for each of them, not for each of 100,000 files.
        std::unordered_map<std::string, bool> picture_ending;
        auto is_picture = [&](std::string_view name) {
            size_t last = name.rfind('.');
            if (last == std::string_view::npos) return false;
            size_t before = last > 0 ? name.rfind('.', last - 1) : std::string_view::npos;
            std::string ending(name.substr(before == std::string_view::npos ? last : before));
            auto [at, fresh] = picture_ending.try_emplace(ending, false);
            if (fresh) at->second = is_image_file(Str("x" + ending));
            return at->second;
        };
        auto keep = [&](std::string path) {
            if (path.empty() || path.back() == '/') return;
            std::string_view name(path);
            name.remove_prefix(name.rfind('/') + 1);  // npos + 1 is 0
            if (!is_picture(name)) return;
            if (!given.empty() && !seen.insert(path).second) return;  // a name given twice
            files.push_back({Listed_file{std::move(path)}});
        };
        // The pictures of a folder (a path ending in "/"), not its subfolders'.
        auto keep_folder = [&](const std::string& dir) {
            DynAStr names;
            File_path::list(Str(dir), names);
            files.reserve(files.size() + static_cast<size_t>(names.count()));
            for (const auto& name : names) keep(dir + name.text());
        };
        if (given.empty()) {
            keep_folder(File_path::with_trailing_separator(Str(directory)).text());
        } else {
            for (auto& path : given) {
                if (!path.empty() && path.back() == '/') {
                    keep_folder(path);  // a folder given among the files
                } else {
                    keep(std::move(path));
                }
            }
        }
        seen.clear();
        // The orders by size and by date need every file's details before the first batch.
        bool details_first =
            order == sort_by::BY_SIZE || order == sort_by::BY_CREATE || order == sort_by::BY_MODIFY;
        if (details_first)
            for (size_t i = 0; i < files.size() && !stop; ++i) read_details(files[i]);
        // One folder by name is the paths' own order (by dimensions, the names ascending: the
        // collage makes that order itself), without the general comparison for each pair.
        bool by_path = given.empty() && (order == sort_by::BY_NAME || order == sort_by::BY_DIM);
        bool reverse = order == sort_by::BY_NAME && descending;
        std::sort(files.begin(), files.end(), [&](const Found& a, const Found& b) {
            const Listed_file &x = a.file, &y = b.file;
            if (by_path) return reverse ? y.path < x.path : x.path < y.path;
            return compare_in_order(order, descending, {x.path, x.file_size, x.created, x.modified},
                                    {y.path, y.file_size, y.created, y.modified}) < 0;
        });

        // The cache's records, by directory (a given list may span several).
        Header_cache cache(cache_file);
        struct Folder {
            std::unordered_map<std::string, Header_record> known;
            std::vector<std::pair<std::string, Header_record>> now;
            bool changed = false;
        };
        std::unordered_map<std::string, Folder> folders;

        std::vector<Listed_file> batch;
        int64_t found = 0;
        auto last_put = Clock::now();
        bool first = true;
        bool whole = true;
        for (size_t i = 0; i < files.size(); ++i) {
            if (stop) {
                whole = false;
                break;
            }
            if (!details_first) read_details(files[i]);
            if (files[i].gone) continue;  // gone meanwhile, or a given file that is not there
            Listed_file& f = files[i].file;
            std::string dir(directory_view(std::string_view(f.path)));
            std::string name = f.path.substr(dir.size());
            auto [folder_at, fresh] = folders.try_emplace(dir);
            Folder& folder = folder_at->second;
            if (fresh) folder.known = cache.load(dir);
            auto hit = folder.known.find(name);
            if (hit != folder.known.end() && hit->second.file_size == f.file_size &&
                hit->second.modified == f.modified) {
                f.width = hit->second.width;
                f.height = hit->second.height;
                folder.known.erase(hit);
            } else {
                std::optional<Image_size> size = probe_entry_size(Str(f.path));
                if (size && size->width > 0 && size->height > 0) {
                    f.width = size->width;
                    f.height = size->height;
                }
                folder.changed = true;
            }
            folder.now.emplace_back(std::move(name),
                                    Header_record{f.file_size, f.modified, f.width, f.height});
            batch.push_back(std::move(f));
            ++found;
            auto now = Clock::now();
            if (batch.size() >= (first ? kFirstBatch : kLargestBatch) ||
                now - last_put >= kBatchInterval) {
                first = false;
                last_put = now;
                send(batch, false, found);
            }
        }
        // Stopped before the end, the listing is not whole: it neither removes entries nor
        // records. Ended, its records are kept even when nobody waits for the listing now.
        send(batch, true, whole ? found : -1);
        if (!whole) return;
        // Records of files no longer listed go too: what is left of `known` in a listed
        // directory.
        for (auto& [dir, folder] : folders) {
            if (given.empty() && !folder.known.empty()) folder.changed = true;
            if (!given.empty())
                for (auto& [name, record] : folder.known) folder.now.emplace_back(name, record);
            if (folder.changed) cache.replace(dir, folder.now);
        }
    }

    void send(std::vector<Listed_file>& batch, bool last, int64_t found) {
        if (outbox->put(batch, last, found) && outbox->wake) outbox->wake();
    }
};

}  // namespace

DynAStr list_directory_paths(const Str& directory) {
    Str dir = File_path::with_trailing_separator(directory);
    DynAStr names, paths;
    File_path::list(dir, names);
    for (const auto& name : names) paths.add(dir + name);
    return paths;
}

C_Rescan_dir::~C_Rescan_dir() {
    stop();  // a listing nobody will take: the thread ends early
}

std::unique_ptr<Thread_job> C_Rescan_dir::make_job() {
    if (!read_headers) return std::make_unique<Listing_job>(directory.text(), nullptr);
    outbox_ = std::make_shared<Outbox>();
    outbox_->wake = wake;
    auto job = std::make_unique<Listing_job>(directory.text(), outbox_);
    for (const Str& p : given) job->given.push_back(p.text());
    job->order = order;
    job->descending = descending;
    job->cache_file = header_cache_file;
    return job;
}

void C_Rescan_dir::take_results(Thread_job& job) {
    files.clear();
    for (auto& path : static_cast<Listing_job&>(job).paths) files.add(Str(std::move(path)));
}

const DynAStr& C_Rescan_dir::take_files() {
    collect();
    return files;
}

std::vector<Listed_file> C_Rescan_dir::take_listed(size_t limit) {
    std::vector<Listed_file> out;
    if (!outbox_) return out;
    std::lock_guard<std::mutex> hold(outbox_->lock);
    size_t n = std::min(limit, outbox_->ready.size() - outbox_->taken);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(std::move(outbox_->ready[outbox_->taken + i]));
    outbox_->taken += n;
    return out;
}

bool C_Rescan_dir::all_taken() const {
    if (!outbox_) return is_finished();
    std::lock_guard<std::mutex> hold(outbox_->lock);
    return outbox_->ended && outbox_->taken == outbox_->ready.size();
}

int64_t C_Rescan_dir::found_count() const {
    if (!outbox_) return -1;
    std::lock_guard<std::mutex> hold(outbox_->lock);
    return outbox_->ended ? outbox_->found : -1;
}

}  // namespace quovex
