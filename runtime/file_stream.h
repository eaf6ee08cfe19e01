#pragma once
// A stream over a file of the file system. A file that cannot be opened gives a stream with no
// file, which reads nothing, writes nothing and is always at its end.

#include <cstdint>
#include <utility>

#include "runtime/object.h"
#include "runtime/str.h"
#include "runtime/stream.h"

namespace quovex {

// The *_ANYWAY modes differ only in the sharing they grant on systems with mandatory sharing
// modes; Linux has none, so they open the file as their plain counterparts do.
QUOVEX_ENUM(mode_file, READ, WRITE, READ_WRITE, READ_ANYWAY, READ_WRITE_ANYWAY)

class C_File_stream : public Zant_class<C_File_stream, C_Stream> {
public:
    C_File_stream() = default;
    C_File_stream(Str name, mode_file how)
        : file_name_(std::move(name)), mode_(how), write_only_(how == mode_file::WRITE) {}
    ~C_File_stream() override;

    void init() override;  // opens the file
    void finalize() override;

    using C_Stream::read_into;
    using C_Stream::write_bytes;
    int64_t size() const override;
    int64_t position() const override;
    void set_position(int64_t pos, disp origin = disp::BEGINNING) override;
    bool eof() const override;
    void close() override;
    int64_t read_into(uint8_t* dst, int64_t n) override;
    int64_t write_bytes(const uint8_t* src, int64_t n) override;

    // The file descriptor, or -1 when there is no file (never opened, refused or closed).
    int handle() const { return handle_; }
    bool has_file() const { return handle_ >= 0; }
    const Str& file_name() const { return file_name_; }
    mode_file mode() const { return mode_; }
    // Opened with WRITE: the size reported is the position.
    bool write_only() const { return write_only_; }

protected:
    bool can_read() const override;

private:
    int handle_ = -1;
    // Kept here rather than asked of the kernel: the line reader asks for it all the time.
    int64_t pos_ = 0;
    Str file_name_;
    mode_file mode_ = mode_file::READ;
    bool write_only_ = false;
};

// The read modes never create the file: a missing file gives a stream with no file.
Ref<C_File_stream> open_read(const Str& name);
Ref<C_File_stream> open_read_anyway(const Str& name);
// Empties or creates the file when `keep` is false (WRITE); with `keep` the contents stay and
// the stream also reads (READ_WRITE).
Ref<C_File_stream> open_write(const Str& name, bool keep);

// Opens `path` with the open(2) `flags` when it names a regular file: the descriptor, else -1.
// A pipe of that name does not hang the open (it waits for no writer); the size is put in
// `size` when given.
int open_regular_file(const char* path, int flags, int64_t* size = nullptr);

}  // namespace quovex
