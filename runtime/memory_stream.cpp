/*
 * Keeps stream data in memory in two ways: one contiguous array, or a chain of such arrays that
 * writes fill one after another. The chain hands reads, writes and seeks to the block at current_
 * and steps onward through next_block. The running sums current_start_ and sealed_ spare size and
 * position a walk over the blocks, so code that moves current_ or adds a block must update them
 * too.
 */
#include "runtime/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/file_stream.h"

namespace quovex {

// --- contiguous -----------------------------------------------------------------------------

void C_Memory_stream_contig::set_position(int64_t pos, disp origin) {
    C_Stream::set_position(pos, origin);
    // With pos_ held within 0 ... length_, a read never sees a negative remainder and a write
    // never leaves a gap.
    pos_ = std::clamp<int64_t>(seek_target(pos, origin), 0, length_);
}

int64_t C_Memory_stream_contig::read_into(uint8_t* dst, int64_t n) {
    if (n < 1 || closed_) return 0;
    int64_t take = std::min(n, length_ - pos_);
    if (take < 1) return 0;
    std::memcpy(dst, bytes_.items().data() + pos_, static_cast<size_t>(take));
    pos_ += take;
    return take;
}

int64_t C_Memory_stream_contig::write_bytes(const uint8_t* src, int64_t n) {
    // The last test keeps pos_ + n from overflowing.
    if (n < 1 || closed_ || is_none() || n > std::numeric_limits<int64_t>::max() - pos_) return 0;
    int64_t end = pos_ + n;
    if (capacity() < end) bytes_.items().resize(static_cast<size_t>(end));
    std::memcpy(bytes_.items().data() + pos_, src, static_cast<size_t>(n));
    pos_ = end;
    // Overwriting inside the data must not shorten it: with length_ 10 and pos_ 4, writing 3 bytes
    // ends at 7 and length_ stays 10.
    length_ = std::max(length_, end);
    return n;
}

void C_Memory_stream_contig::set_size(int64_t n) {
    if (is_none() || n < length_) return;
    bytes_.items().resize(static_cast<size_t>(n));
    length_ = n;
}

void C_Memory_stream_contig::set_capacity(int64_t n) {
    if (!is_none() && n > capacity()) bytes_.items().resize(static_cast<size_t>(n));
}

// --- chained blocks -------------------------------------------------------------------------

namespace {

// 4096 becomes 6144, then 9216, up to 1048576; the final max keeps a larger size set by the caller
// from dropping to that cap.
int64_t grown(int64_t block_size) {
    if (block_size < 1) return C_Memory_stream::kFirstBlock;
    int64_t next = std::min(block_size + block_size / 2, C_Memory_stream::kLargestBlock);
    return std::max(next, block_size);
}

}  // namespace

int64_t C_Memory_stream::size() const {
    return blocks_.empty() ? 0 : sealed_ + blocks_.get(blocks_.count() - 1)->size();
}

int64_t C_Memory_stream::position() const {
    return blocks_.empty() ? 0 : current_start_ + blocks_.get(current_)->position();
}

void C_Memory_stream::set_block_size(int64_t n) {
    if (!is_none()) block_size_ = n;
}

void C_Memory_stream::set_growing(bool on) {
    if (!is_none()) growing_ = on;
}

// Moves to the start of the block after the current one, adding it when there is none.
void C_Memory_stream::next_block() {
    // Must run before current_ moves, since it adds the size of the block being left.
    if (!blocks_.empty()) current_start_ += blocks_.get(current_)->size();
    // After a seek back the later blocks still exist, so writing on overwrites them instead of
    // adding more.
    if (current_ + 1 < blocks_.count()) {
        ++current_;
        blocks_.get(current_)->rewind();
        return;
    }
    if (!blocks_.empty()) sealed_ += blocks_.get(blocks_.count() - 1)->size();
    auto block = C_Memory_stream_contig::create();
    blocks_.add(block);
    if (growing_ && blocks_.count() >= 2) block_size_ = grown(block_size_);
    // The block gets its whole room now, so its bytes never move while it fills.
    block->set_capacity(block_size_ > 0 ? block_size_ : kFirstBlock);
    current_ = blocks_.count() - 1;
}

void C_Memory_stream::set_position(int64_t pos, disp origin) {
    C_Stream::set_position(pos, origin);
    if (blocks_.empty()) return;
    int64_t target = std::clamp<int64_t>(seek_target(pos, origin), 0, size());
    int64_t start = 0;
    int64_t last = blocks_.count() - 1;
    for (int64_t i = 0; i <= last; ++i) {
        const auto& block = blocks_.get(i);
        // A target on a boundary selects the later block: with blocks of 4096 and 100 bytes, 4096
        // is offset 0 of the second. The last block also takes target == size().
        if (target < start + block->size() || i == last) {
            current_ = i;
            current_start_ = start;
            block->set_position(target - start);
            return;
        }
        start += block->size();
    }
}

int64_t C_Memory_stream::read_into(uint8_t* dst, int64_t n) {
    if (n < 1 || closed_ || blocks_.empty()) return 0;
    int64_t done = 0;
    for (;;) {
        done += blocks_.get(current_)->read_into(dst + done, n - done);
        // Stopping at the last block keeps a read from making next_block append one.
        if (done >= n || current_ + 1 >= blocks_.count()) break;
        next_block();
    }
    return done;
}

int64_t C_Memory_stream::write_bytes(const uint8_t* src, int64_t n) {
    if (n < 1 || closed_ || is_none()) return 0;
    int64_t done = 0;
    while (done < n) {
        if (blocks_.empty() ||
            blocks_.get(current_)->position() >= blocks_.get(current_)->capacity()) {
            next_block();
        }
        const auto& block = blocks_.get(current_);
        // Capped at the room left, so the block never has to resize. From an empty stream with
        // default settings, 5000 bytes split into 4096 and 904.
        int64_t take = std::min(n - done, block->capacity() - block->position());
        int64_t put = block->write_bytes(src + done, take);
        if (put < 1) break;
        done += put;
    }
    return done;
}

// --- loading --------------------------------------------------------------------------------

Ref<C_Memory_stream_contig> memory_from_file(const Str& name) {
    auto memory = C_Memory_stream_contig::create();
    auto file = open_read_anyway(name);
    int64_t size = file->size();
    // Sizing first gives the storage its full room in one step and leaves the position at 0 for
    // the copy.
    memory->set_size(size);
    memory->copy_from(file, size);
    file->close();
    memory->rewind();
    return memory;
}

}  // namespace quovex
