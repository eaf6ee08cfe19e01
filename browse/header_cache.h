#pragma once
// What the listing learnt of each picture's header (its upright size), kept between runs so
// that a second visit to a large folder reads no header again. One SQLite file under
// $XDG_CACHE_HOME/quovex/, a table keyed by folder and name; a record counts only while the
// file's size and modification time are those it was made from. SQLite gives the atomic
// writes (a crash in the middle of one leaves the old records), the locking between two
// running programs and the lookup by folder without reading the whole file.
//
// The cache is a help, never a need: a file that cannot be opened, is damaged or was written
// by something else is put aside and made anew, and any failure leaves the listing to read
// the headers itself.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace quovex {

struct Header_record {
    double file_size = 0;
    double modified = 0;            // the modification time, as the listing reads it
    int64_t width = 0, height = 0;  // upright; 0 × 0: the header tells no size
};

class Header_cache {
public:
    // The cache in `file`; "" for none (every call then does nothing).
    explicit Header_cache(std::string file);
    ~Header_cache();
    Header_cache(const Header_cache&) = delete;
    Header_cache& operator=(const Header_cache&) = delete;

    // $XDG_CACHE_HOME/quovex/headers.sqlite (~/.cache/… without it); "" without a home.
    static std::string default_file();

    // The records of the files of `directory` (a path ending in "/"), by file name.
    std::unordered_map<std::string, Header_record> load(const std::string& directory);
    // Replaces the records of `directory` by these, in one transaction. False when nothing
    // could be written.
    bool replace(const std::string& directory,
                 const std::vector<std::pair<std::string, Header_record>>& records);

    bool open() const { return db_ != nullptr; }

private:
    // Opens the file, making it anew when it is not ours or does not read.
    void connect();
    void disconnect();

    std::string file_;
    ::sqlite3* db_ = nullptr;
};

}  // namespace quovex
