#include "dialogs/file_moves.h"

#include <sys/stat.h>

#include <cctype>
#include <string>

#include "runtime/file_path.h"

namespace quovex {

namespace {

// Numbers stay within what the program has always counted to.
constexpr int64_t kLastNumber = 2147483646;

}  // namespace

bool name_taken(const Str& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

Str next_free_name(const Str& target) {
    std::string rest = target.text();
    std::string ext = File_path::extension_of(File_path::file_name_of(target)).text();
    if (ext.size() == File_path::file_name_of(target).text().size()) ext.clear();  // ".hidden"
    rest.erase(rest.size() - ext.size());
    // The digits and closing brackets at the end of the name: "photo (12)" counts on from 12
    // inside its brackets.
    size_t name_start = rest.rfind('/') == std::string::npos ? 0 : rest.rfind('/') + 1;
    bool bracket = false;
    int64_t number = 0, unit = 1, digits = 0;
    size_t at = rest.size();
    while (at > name_start &&
           (std::isdigit(static_cast<unsigned char>(rest[at - 1])) || rest[at - 1] == ')')) {
        char c = rest[at - 1];
        --at;
        if (c == ')') {
            bracket = true;
            continue;
        }
        if (++digits < 18) {  // more would overflow; such a count has nothing left anyway
            number += (c - '0') * unit;
            unit *= 10;
        }
        rest.erase(at, 1);
    }
    if (digits >= 18 || number > kLastNumber) return Str();
    if (bracket && !rest.empty()) rest.pop_back();  // the ")" comes again after the number
    for (int64_t k = number + 1; k <= kLastNumber; ++k) {
        Str candidate(rest + std::to_string(k) + (bracket ? ")" : "") + ext);
        if (!name_taken(candidate)) return candidate;
    }
    return Str();
}

void Move_history::record(const Str& from, const Str& to) {
    moved_from.add(from);
    moved_to.add(to);
}

Restore_result Move_history::restore_last(const std::function<void()>& heartbeat) {
    Restore_result r;
    if (empty()) return r;
    int64_t last = count() - 1;
    r.from = moved_from.get(last);
    r.to = moved_to.get(last);
    moved_from.remove(last, 1);
    moved_to.remove(last, 1);
    if (!File_path::file_exists(r.to)) {
        r.outcome = restore_outcome::NOT_FOUND;
        return r;
    }
    // Something new under the old name stays; the user is asked instead.
    if (name_taken(r.from)) {
        r.outcome = restore_outcome::NAME_TAKEN;
        return r;
    }
    Move_result moved;
    try {
        moved = move_file(r.to, r.from, heartbeat);
    } catch (...) {
        record(r.from, r.to);  // cancelled: the file is still where the move put it
        throw;
    }
    r.error = moved.error;
    r.outcome = moved.ok()                                     ? restore_outcome::RESTORED
                : moved.outcome == move_outcome::TARGET_EXISTS ? restore_outcome::NAME_TAKEN
                                                               : restore_outcome::FAILED;
    return r;
}

}  // namespace quovex
