#pragma once
// Lists a directory off the main thread. Plainly (`read_headers` off) it gives every entry's
// full path, subdirectories with a trailing "/", in the file system's order, once done. For a
// window (`read_headers` on) it does the whole disk's part of a listing: it keeps the picture
// files, puts them in the window's order, reads each one's size, dates and header size (or takes
// them from the header cache) and hands them over in batches while it goes, so that the first
// screen of a folder of 100,000 pictures is shown long before the last one is read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/sorting.h"
#include "browse/thread.h"
#include "runtime/date_time.h"
#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

// One picture file as the listing found it: plain data, made on the listing thread.
struct Listed_file {
    std::string path;
    double file_size = 0;
    date_time created = 0, modified = 0;
    // Upright, from the header (or the cache); 0 × 0 when the header tells no size.
    int64_t width = 0, height = 0;
};

class C_Rescan_dir : public Zant_class<C_Rescan_dir, C_Thread> {
public:
    Str directory;
    // Filled when a plain listing has finished; read it after is_finished() through take_files().
    DynAStr files;

    // --- the window's listing, set before start
    // ---------------------------------------------------
    bool read_headers = false;
    // These files (some may be gone) instead of the directory's; a path ending in "/" stands for
    // the pictures of that folder.
    DynAStr given;
    // The order the batches come in: the window's.
    sort_by order = sort_by::BY_NAME;
    bool descending = false;
    // The header cache's file; "" for none.
    std::string header_cache_file;
    // Called on the listing thread when a batch is ready and none was waiting; the window posts
    // itself a message. Holds no counted references.
    std::function<void()> wake;

    // The finished plain listing; empty while the thread runs.
    const DynAStr& take_files();
    // The files found so far and not taken yet, at most `limit`, in order. Main thread.
    std::vector<Listed_file> take_listed(size_t limit);
    // The listing has ended and every file it found has been taken.
    bool all_taken() const;
    // How many files the listing found, once it has ended (-1 before).
    int64_t found_count() const;

    ~C_Rescan_dir() override;

    // What the listing thread hands over while it runs (its own file's business).
    struct Outbox;

protected:
    std::unique_ptr<Thread_job> make_job() override;
    void take_results(Thread_job& job) override;

private:
    std::shared_ptr<Outbox> outbox_;
};

// The listing itself, as the thread runs it.
DynAStr list_directory_paths(const Str& directory);

}  // namespace quovex
