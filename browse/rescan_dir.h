#pragma once
// Lists a directory off the main thread: every entry's full path, subdirectories with a
// trailing "/", in the file system's order. Filtering and merging happen on the main thread.

#include "browse/thread.h"
#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

class C_Rescan_dir : public Zant_class<C_Rescan_dir, C_Thread> {
public:
    Str directory;
    // Filled when the listing has finished; read it after is_finished() through take_files().
    DynAStr files;

    // The finished listing; empty while the thread runs.
    const DynAStr& take_files();

protected:
    std::unique_ptr<Thread_job> make_job() override;
    void take_results(Thread_job& job) override;
};

// The listing itself, as the thread runs it.
DynAStr list_directory_paths(const Str& directory);

}  // namespace quovex
