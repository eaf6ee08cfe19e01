#pragma once
// Streams held in memory: a contiguous one, whose bytes a reader can use in place, and a fast
// one for writing, which grows by adding blocks and never moves data once written.

#include <cstdint>

#include "runtime/dyn_array.h"
#include "runtime/object.h"
#include "runtime/str.h"
#include "runtime/stream.h"

namespace quovex {

class C_Memory_stream_contig : public Zant_class<C_Memory_stream_contig, C_Stream> {
public:
    using C_Stream::read_into;
    using C_Stream::write_bytes;
    int64_t size() const override { return length_; }
    int64_t position() const override { return pos_; }
    // Clamped to 0 ... size.
    void set_position(int64_t pos, disp origin = disp::BEGINNING) override;
    int64_t read_into(uint8_t* dst, int64_t n) override;
    // Grows the storage to exactly what the write needs, without spare room.
    int64_t write_bytes(const uint8_t* src, int64_t n) override;

    // Grows the size to `n` (new bytes are zero); a smaller `n` is ignored.
    void set_size(int64_t n);
    // Only ever grows the storage.
    void set_capacity(int64_t n);
    int64_t capacity() const { return bytes_.count(); }
    // The storage, `capacity()` bytes of which the first `size()` are the stream's data.
    const DynAByte& bytes() const { return bytes_; }
    const uint8_t* data() const { return bytes_.items().data(); }

private:
    DynAByte bytes_;
    int64_t pos_ = 0;
    int64_t length_ = 0;
};

class C_Memory_stream : public Zant_class<C_Memory_stream, C_Stream> {
public:
    static constexpr int64_t kFirstBlock = 4096;
    static constexpr int64_t kLargestBlock = 1048576;

    using C_Stream::read_into;
    using C_Stream::write_bytes;
    int64_t size() const override;
    int64_t position() const override;
    // Clamped to 0 ... size.
    void set_position(int64_t pos, disp origin = disp::BEGINNING) override;
    int64_t read_into(uint8_t* dst, int64_t n) override;
    int64_t write_bytes(const uint8_t* src, int64_t n) override;

    const DynAObj<Ref<C_Memory_stream_contig>>& blocks() const { return blocks_; }
    int64_t current() const { return current_; }
    // Capacity of the next block; grows by half for each new block from the second on.
    int64_t block_size() const { return block_size_; }
    void set_block_size(int64_t n);
    bool growing() const { return growing_; }
    void set_growing(bool on);

private:
    void next_block();

    DynAObj<Ref<C_Memory_stream_contig>> blocks_;
    int64_t current_ = 0;
    int64_t block_size_ = kFirstBlock;
    bool growing_ = true;
    // Every block but the last is full, so these two keep size and position cheap.
    int64_t current_start_ = 0;  // bytes in the blocks before current_
    int64_t sealed_ = 0;         // bytes in the blocks before the last
};

// The whole file in memory, positioned at 0; empty when the file cannot be read.
Ref<C_Memory_stream_contig> memory_from_file(const Str& name);

}  // namespace quovex
