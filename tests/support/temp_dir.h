/*
 * Gives a test files and environment settings that vanish with it: a uniquely named directory,
 * with helpers to write and read files by relative path, and a guard that puts an environment
 * variable back. Both undo their work in the destructor, so neither can be copied.
 */
#pragma once
// A temporary directory for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quovex::test_support {

class Temp_dir {
public:
    Temp_dir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quovex-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Temp_dir() {
        // The error_code overload keeps a filesystem failure from throwing out of the destructor,
        // which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Temp_dir(const Temp_dir&) = delete;
    Temp_dir& operator=(const Temp_dir&) = delete;

    // The directory, or a path inside it.
    std::string path(const std::string& relative = "") const {
        return relative.empty() ? path_ : path_ + "/" + relative;
    }

    std::string write(const std::string& relative, const std::string& bytes) const {
        std::string full = path(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

// Sets an environment variable for the life of the object, then restores the old value.
class Scoped_env {
public:
    Scoped_env(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        ::setenv(name, value.c_str(), 1);
    }
    ~Scoped_env() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    Scoped_env(const Scoped_env&) = delete;
    Scoped_env& operator=(const Scoped_env&) = delete;

private:
    // Held as a pointer, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one set to an empty value; old_ is empty in both cases.
    bool had_ = false;
};

}  // namespace quovex::test_support
