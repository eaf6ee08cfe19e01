/*
 * Checks two in-memory byte streams and the loader that fills one from a file. The contiguous
 * stream keeps its bytes in one piece that data() exposes; the other spreads them over a list of
 * blocks, so growing leaves written bytes where they are. The tests write a computed byte pattern,
 * move the position and read back, comparing content along with size, capacity and position.
 * Reading and writing share one position, which is why a test rewinds or seeks before it reads
 * what it wrote.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/memory_stream.h"

#include "support/temp_dir.h"

namespace quovex {
namespace {

// Multiplying by 31 alone would repeat every 256 bytes. The i / 251 term shifts the values as i
// grows, so data displaced by 256 bytes does not compare equal.
std::vector<uint8_t> pattern(int64_t n, int seed = 1) {
    std::vector<uint8_t> bytes(n);
    for (int64_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed + i / 251);
    return bytes;
}

std::vector<uint8_t> read_all(const Ref<C_Stream>& s, int64_t n) {
    std::vector<uint8_t> bytes(n);
    // The vector is cut to the count the stream reports, so asking for more than is left gives a
    // shorter result and not trailing zeros.
    bytes.resize(s->read_into(bytes.data(), n));
    return bytes;
}

TEST(MemoryContig, WritesGrowTheStorageToExactlyTheEnd) {
    auto m = C_Memory_stream_contig::create();
    struct Step {
        int64_t at;  // -1: where the previous write ended
        std::string bytes;
        int64_t capacity, size;
    } steps[] = {{-1, "abc", 3, 3}, {-1, "de", 5, 5}, {1, "X", 5, 5}, {4, "fg", 6, 6}};
    // The content goes abc, abcde, aXcde, aXcdfg. The third write lies inside the data and changes
    // no size; the last replaces the e and adds one byte, so both figures go from 5 to 6.
    for (const auto& s : steps) {
        if (s.at >= 0) m->set_position(s.at);
        auto n = std::ssize(s.bytes);
        EXPECT_EQ(m->write_bytes(reinterpret_cast<const uint8_t*>(s.bytes.data()), n), n);
        EXPECT_EQ(m->capacity(), s.capacity) << s.bytes;
        EXPECT_EQ(m->size(), s.size) << s.bytes;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->data()), m->size()), "aXcdfg");
    EXPECT_EQ(m->position(), 6);
}

TEST(MemoryContig, SizeAndCapacityOnlyGrow) {
    auto m = C_Memory_stream_contig::create();
    m->write_byte('a');
    m->set_size(10);
    EXPECT_EQ(m->size(), 10);
    EXPECT_EQ(m->capacity(), 10);
    // Bytes gained by enlarging the size read as zero.
    EXPECT_EQ(m->bytes().get(9), 0);
    m->set_size(4);  // below the size: ignored
    EXPECT_EQ(m->size(), 10);
    m->set_capacity(20);
    EXPECT_EQ(m->capacity(), 20);
    EXPECT_EQ(m->size(), 10);
    m->set_capacity(5);
    EXPECT_EQ(m->capacity(), 20);
    // The storage shrinks from 20 to 12 here, although set_capacity(5) was ignored above: set_size
    // may give up spare room, set_capacity does not.
    m->set_size(12);  // sets the storage to the new size too
    EXPECT_EQ(m->capacity(), 12);
    EXPECT_EQ(m->size(), 12);

    // Reads stop at the size, not at the end of the storage.
    auto r = C_Memory_stream_contig::create();
    r->set_capacity(100);
    r->write_byte('x');
    r->rewind();
    // 50 bytes are asked for and 100 are reserved, but one was written.
    EXPECT_EQ(read_all(r, 50).size(), 1u);
    EXPECT_TRUE(r->eof());
}

TEST(MemoryContig, SetPositionClampsToTheData) {
    struct Case {
        int64_t from, pos;
        disp origin;
        int64_t want;
    } cases[] = {
        {5, 3, disp::BEGINNING, 3}, {5, -5, disp::BEGINNING, 0}, {5, 15, disp::BEGINNING, 10},
        {5, 3, disp::CURRENT, 8},   {5, -9, disp::CURRENT, 0},   {5, INT64_MAX, disp::CURRENT, 10},
        {5, -2, disp::ENDING, 8},   {5, 5, disp::ENDING, 10},    {5, INT64_MIN, disp::ENDING, 0},
    };
    for (const auto& c : cases) {
        auto m = C_Memory_stream_contig::create();
        auto bytes = pattern(10);
        m->write_bytes(bytes.data(), 10);
        // The starting position matters only for CURRENT. The rows for the other origins show that
        // it is ignored there.
        m->set_position(c.from);
        // The target is limited to 0..10. From 5, a distance of 3 gives 8 and -9 gives 0;
        // INT64_MAX must end at 10 although the plain sum would overflow.
        m->set_position(c.pos, c.origin);
        EXPECT_EQ(m->position(), c.want) << c.pos << " from " << enum_name(c.origin);
    }
}

TEST(MemoryFast, BlocksGrowByHalfUpToOneMebibyte) {
    auto m = C_Memory_stream::create();
    EXPECT_EQ(m->block_size(), 4096);
    auto bytes = pattern(8 << 20);
    EXPECT_EQ(m->write_bytes(bytes.data(), 4096), 4096);
    EXPECT_EQ(m->blocks().count(), 1);  // a full block asks for no new one yet
    m->write_byte(bytes[4096]);
    EXPECT_EQ(m->blocks().count(), 2);
    // 8 MiB is enough to reach the upper limit, since the blocks up to the first one of full size
    // hold less than 3 MiB together.
    m->write_bytes(bytes.data() + 4097, std::ssize(bytes) - 4097);

    std::vector<int64_t> capacities;
    for (const auto& block : m->blocks()) capacities.push_back(block->capacity());
    std::vector<int64_t> want{4096, 6144, 9216, 13824, 20736};
    for (int64_t next = 20736; std::ssize(want) < std::ssize(capacities);) {
        // Continues from the last listed size: 20736 gives 31104, then 46656, until the limit
        // holds it at 1048576. As many sizes are made as there are blocks, so the block count
        // itself is not fixed here.
        next = std::min<int64_t>(next + next / 2, 1048576);
        want.push_back(next);
    }
    EXPECT_EQ(capacities, want);
    EXPECT_EQ(m->block_size(), 1048576);
    EXPECT_EQ(m->size(), 8 << 20);
    m->rewind();
    EXPECT_TRUE(read_all(m, 8 << 20) == bytes);
}

TEST(MemoryFast, FixedBlockSizeWhenNotGrowing) {
    auto m = C_Memory_stream::create();
    m->set_growing(false);
    // Set before the first write, so that the first block already has this size.
    m->set_block_size(100);
    auto bytes = pattern(250);
    m->write_bytes(bytes.data(), 250);
    std::vector<int64_t> capacities;
    for (const auto& block : m->blocks()) capacities.push_back(block->capacity());
    // The third block takes the last 50 bytes but still has the full capacity of 100.
    EXPECT_EQ(capacities, (std::vector<int64_t>{100, 100, 100}));
}

TEST(MemoryFast, ReadsSeeksAndOverwritesAcrossBlocks) {
    auto m = C_Memory_stream::create();
    auto bytes = pattern(20000);
    m->write_bytes(bytes.data(), 20000);
    EXPECT_EQ(m->position(), 20000);

    m->set_position(4090);  // block 0 ends at 4096
    // Takes 6 bytes from block 0 and 14 from block 1 in a single call.
    auto across = read_all(m, 20);
    EXPECT_TRUE(std::equal(across.begin(), across.end(), bytes.begin() + 4090));
    EXPECT_EQ(m->position(), 4110);

    m->set_position(4096);
    EXPECT_EQ(m->position(), 4096);
    // A position exactly on a boundary belongs to the start of the next block, not to the end of
    // the one before.
    EXPECT_EQ(m->current(), 1);
    EXPECT_EQ(m->read_byte(), bytes[4096]);

    // Overwrite over the boundary of blocks 1 and 2 (at 10240): the size stays.
    auto other = pattern(20, 99);
    // Block 1 holds 6144 bytes from 4096 on, so 10 of the 20 bytes fall into it and 10 into block
    // 2.
    m->set_position(10230);
    EXPECT_EQ(m->write_bytes(other.data(), 20), 20);
    std::copy(other.begin(), other.end(), bytes.begin() + 10230);
    EXPECT_EQ(m->size(), 20000);
    EXPECT_EQ(m->position(), 10250);

    m->set_position(-10, disp::ENDING);
    EXPECT_EQ(m->position(), 19990);
    // Positions outside the data are limited to its ends, as in the contiguous stream.
    m->set_position(50000);
    EXPECT_EQ(m->position(), 20000);
    EXPECT_TRUE(m->eof());
    m->set_position(-5);
    EXPECT_EQ(m->position(), 0);
    EXPECT_TRUE(read_all(m, 30000) == bytes);

    // After closing, the stream stays callable: it reports its end, reads zero and accepts no
    // bytes.
    m->close();
    EXPECT_TRUE(m->eof());
    m->rewind();
    EXPECT_EQ(m->read_byte(), 0);
    EXPECT_EQ(m->write_bytes(other.data(), 20), 0);
}

TEST(MemoryFast, WrittenDataNeverMoves) {
    auto m = C_Memory_stream::create();
    m->write_byte(42);
    // Callers may keep a pointer into a block while writing goes on. Later data fills the rest of
    // this block and then new ones.
    const uint8_t* first = m->blocks().get(0)->data();
    auto bytes = pattern(3 << 20);
    m->write_bytes(bytes.data(), std::ssize(bytes));
    EXPECT_EQ(m->blocks().get(0)->data(), first);
    EXPECT_EQ(*first, 42);
}

TEST(MemoryFromFile, LoadsTheWholeFileAtPositionZero) {
    test_support::Temp_dir dir;
    std::string name = dir.path("data.bin");
    auto bytes = pattern(3 << 20, 5);  // more than one copy piece
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));

    auto m = memory_from_file(Str(name));
    EXPECT_EQ(m->size(), 3 << 20);
    EXPECT_EQ(m->position(), 0);
    // The result can be compared through one pointer because the loader delivers the file in one
    // contiguous piece.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), m->data()));

    auto missing = memory_from_file(Str(dir.path("missing.bin")));
    EXPECT_EQ(missing->size(), 0);
    EXPECT_TRUE(missing->eof());
    // Loading a missing file gives an empty stream and must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir.path("missing.bin")));
}

}  // namespace
}  // namespace quovex
