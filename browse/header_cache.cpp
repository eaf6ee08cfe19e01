/*
 * Keeps picture sizes by folder over one SQLite connection, which the constructor opens through
 * connect() and the destructor closes. load() and replace() check db_ first, so without a usable
 * file they give an empty map and false. take_schema() decides whether an opened file may be used;
 * when it refuses, connect() deletes the file and tries once more. Damage met later clears db_ for
 * good: nothing calls connect() again, and the object then works as if it had no cache.
 */
#include "browse/header_cache.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quovex {

namespace {

// "QVXH": tells our file from another program's SQLite file at the same place.
constexpr int kApplicationId = 0x51565848;
// There is no migration: after a change of this number take_schema() refuses existing files, and
// connect() deletes and recreates them.
constexpr int kSchemaVersion = 1;

// A statement that finalizes itself.
class Statement {
public:
    // A failed prepare leaves stmt_ null, which operator bool reports and sqlite3_finalize()
    // accepts, so the destructor needs no test.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// `ok` is only ever set to false, so a caller can chain several reads and test it once at the end.
int pragma_int(sqlite3* db, const char* sql, bool& ok) {
    Statement s(db, sql);
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) {
        ok = false;
        return 0;
    }
    return sqlite3_column_int(s.get(), 0);
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The low byte of an SQLite result is its primary code, so extended codes such as
// SQLITE_CORRUPT_INDEX count as damage too.
bool is_damage(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Our schema in a fresh file, or the file is ours already; false for anything else.
bool take_schema(sqlite3* db) {
    bool ok = true;
    int app = pragma_int(db, "PRAGMA application_id", ok);
    int version = pragma_int(db, "PRAGMA user_version", ok);
    int tables = pragma_int(db, "SELECT count(*) FROM sqlite_master", ok);
    if (!ok) return false;
    if (app == kApplicationId && version == kSchemaVersion) return true;
    if (app != 0 || version != 0 || tables != 0) return false;  // someone else's file
    // BEGIN IMMEDIATE takes the write lock at once, and IF NOT EXISTS lets a second program that
    // saw the same empty file run this after the first. The two numbers are set in the same
    // transaction as the table, so a file never carries them without it. The primary key of a
    // WITHOUT ROWID table keeps a folder's rows together.
    std::string schema =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS headers(dir TEXT NOT NULL, name TEXT NOT NULL, "
        "size REAL NOT NULL, modified REAL NOT NULL, width INTEGER NOT NULL, "
        "height INTEGER NOT NULL, PRIMARY KEY(dir, name)) WITHOUT ROWID;"
        "PRAGMA application_id = " +
        std::to_string(kApplicationId) +
        ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
    return exec(db, schema.c_str());
}

// The rollback journal goes too, since SQLite could otherwise play a leftover one back into the
// new file at this path. A file that does not exist is no error.
void remove_file(const std::string& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    std::filesystem::remove(file + "-journal", ignored);
}

}  // namespace

Header_cache::Header_cache(std::string file) : file_(std::move(file)) {
    connect();
}

Header_cache::~Header_cache() {
    disconnect();
}

std::string Header_cache::default_file() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path counts; a relative or empty XDG_CACHE_HOME falls through to HOME.
    if (cache && *cache == '/') return std::string(cache) + "/quovex/headers.sqlite";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/quovex/headers.sqlite";
    return {};
}

void Header_cache::disconnect() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void Header_cache::connect() {
    if (file_.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ignored);
    for (int attempt = 0; attempt < 2 && !db_; ++attempt) {
        sqlite3* db = nullptr;
        // NOMUTEX leaves out SQLite's own locking of the connection, so one object must not be
        // used by two threads at once.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        // SQLite reads the file lazily, so opening can succeed on something that is no database;
        // the first read in take_schema() finds that out.
        if (sqlite3_open_v2(file_.c_str(), &db, flags, nullptr) == SQLITE_OK) {
            // Another running program may be writing its folder: wait for it a little.
            sqlite3_busy_timeout(db, 300);
            exec(db, "PRAGMA synchronous = NORMAL");
            if (take_schema(db)) {
                db_ = db;
                return;
            }
        }
        // A failed open may still hand back a handle that has to be closed; closing null does
        // nothing.
        sqlite3_close(db);
        // Damaged, or not ours: put aside and made anew once.
        remove_file(file_);
    }
}

std::unordered_map<std::string, Header_record> Header_cache::load(const std::string& directory) {
    std::unordered_map<std::string, Header_record> records;
    if (!db_) return records;
    Statement s(db_, "SELECT name, size, modified, width, height FROM headers WHERE dir = ?");
    if (!s) return records;
    sqlite3_bind_text(s.get(), 1, directory.data(), static_cast<int>(directory.size()),
                      SQLITE_TRANSIENT);
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(s.get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        // Asked after sqlite3_column_text(), so this is the byte length of the UTF-8 text just
        // fetched.
        int length = sqlite3_column_bytes(s.get(), 0);
        if (!name) continue;
        Header_record r;
        r.file_size = sqlite3_column_double(s.get(), 1);
        r.modified = sqlite3_column_double(s.get(), 2);
        r.width = sqlite3_column_int64(s.get(), 3);
        r.height = sqlite3_column_int64(s.get(), 4);
        records.emplace(std::string(name, static_cast<size_t>(length)), r);
    }
    if (is_damage(code)) {
        // What was read may be rubbish too: none of it counts.
        records.clear();
        disconnect();
        remove_file(file_);
    }
    return records;
}

bool Header_cache::replace(const std::string& directory,
                           const std::vector<std::pair<std::string, Header_record>>& records) {
    if (!db_) return false;
    if (!exec(db_, "BEGIN IMMEDIATE")) return false;
    bool ok = true;
    // Stays SQLITE_OK when a prepare fails, so such a failure only rolls back and leaves the file
    // in place.
    int code = SQLITE_OK;
    {
        // The inner block finalizes both statements before COMMIT, ROLLBACK or disconnect():
        // sqlite3_close() refuses a connection that still has statements.
        Statement drop(db_, "DELETE FROM headers WHERE dir = ?");
        Statement put(db_,
                      "INSERT OR REPLACE INTO headers(dir, name, size, modified, width, height) "
                      "VALUES(?, ?, ?, ?, ?, ?)");
        ok = drop && put;
        if (ok) {
            // SQLITE_STATIC makes no copy, which holds because `directory` and `records` outlive
            // both statements.
            sqlite3_bind_text(drop.get(), 1, directory.data(), static_cast<int>(directory.size()),
                              SQLITE_STATIC);
            code = sqlite3_step(drop.get());
            ok = code == SQLITE_DONE;
        }
        for (size_t i = 0; ok && i < records.size(); ++i) {
            const auto& [name, r] = records[i];
            // A statement that has been stepped takes new bindings only after a reset. If a name
            // occurs twice in `records`, the later one wins; empty `records` just clear the
            // folder.
            sqlite3_reset(put.get());
            sqlite3_bind_text(put.get(), 1, directory.data(), static_cast<int>(directory.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(put.get(), 2, name.data(), static_cast<int>(name.size()),
                              SQLITE_STATIC);
            sqlite3_bind_double(put.get(), 3, r.file_size);
            sqlite3_bind_double(put.get(), 4, r.modified);
            sqlite3_bind_int64(put.get(), 5, r.width);
            sqlite3_bind_int64(put.get(), 6, r.height);
            code = sqlite3_step(put.get());
            ok = code == SQLITE_DONE;
        }
    }
    if (ok && exec(db_, "COMMIT")) return true;
    exec(db_, "ROLLBACK");
    if (is_damage(code)) {
        disconnect();
        remove_file(file_);
    }
    return false;
}

}  // namespace quovex
