/*
 * Checks byte, text, line and copy operations of streams, first over memory and then over real
 * files. Most tests fill a memory stream, set or detect an encoding, and compare what comes back
 * with exact bytes, because text passes through the stream's encoding on the way in and out.
 * Position is the state that ties the calls together: reads and writes move it, so tests rewind
 * between writing and reading. Detection matters for lines, since the encoding it settles on also
 * decides which characters end a line. The file tests add opening modes, positioning past the end
 * and closing of the descriptor.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/file_stream.h"
#include "runtime/memory_stream.h"
#include "runtime/stream.h"

#include "support/temp_dir.h"

namespace quovex {
namespace {

using namespace std::string_literals;

// Writing leaves the position behind the last byte, so without the rewind the caller's first read
// would find the end of the stream.
Ref<C_Memory_stream_contig> memory_of(const std::string& bytes) {
    auto m = C_Memory_stream_contig::create();
    m->write_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), std::ssize(bytes));
    m->rewind();
    return m;
}

// Takes the whole buffer whatever the current position is. The explicit size keeps zero bytes,
// which UTF-16 and UTF-32 text is full of.
std::string contents(const Ref<C_Memory_stream_contig>& m) {
    return std::string(reinterpret_cast<const char*>(m->data()), m->size());
}

// The cap on the number of lines turns a stream that fails to reach its end into a failed
// comparison instead of an endless loop.
std::vector<std::string> lines_of(const Ref<C_Stream>& s) {
    std::vector<std::string> lines;
    while (!s->eof() && lines.size() < 100000) lines.push_back(s->read_line().text());
    return lines;
}

using test_support::Temp_dir;

// The temporary ofstream is destroyed at the end of the statement, so the bytes are written out
// and the file is closed before the caller opens it.
void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StreamEncoding, DetectEncodingFromMarksAndGuesses) {
    // A recognised mark is consumed, so position is its length; a guess from the first bytes
    // leaves position at 0. Longer patterns win: FF FE 00 00 is the UTF-32 mark, although its
    // first two bytes are the UTF-16 one. The guess for "A" followed by zeros needs all four bytes
    // for UTF-32, so three bytes give UTF-16.
    struct Case {
        std::string bytes;
        encoding before, after;
        int64_t position;
    } cases[] = {
        {"\x00\x00\xFE\xFF\x00"s, encoding::DEFAULT, encoding::UTF32_BIG, 4},
        {"+/v8", encoding::DEFAULT, encoding::UTF7, 4},
        {"+/v9", encoding::DEFAULT, encoding::UTF7, 4},
        {"+/v+", encoding::DEFAULT, encoding::UTF7, 4},
        {"+/v/", encoding::DEFAULT, encoding::UTF7, 4},
        {"+/vA", encoding::DEFAULT, encoding::ASCII, 0},  // not a UTF-7 mark: printable text
        {"\xEF\xBB\xBFxy", encoding::DEFAULT, encoding::UTF8, 3},
        {"\xFE\xFF\x00\x41"s, encoding::DEFAULT, encoding::UTF16_BIG, 2},
        {"\xFF\xFE\x00\x00"s, encoding::DEFAULT, encoding::UTF32, 4},
        {"\xFF\xFE\x41\x00"s, encoding::DEFAULT, encoding::UTF16, 2},
        {"\xFF\xFE", encoding::DEFAULT, encoding::UTF16, 2},  // the zeros of UTF-32 are absent
        {"A\x00"s, encoding::DEFAULT, encoding::UTF16, 0},
        {"A\x00\x00\x00"s, encoding::DEFAULT, encoding::UTF32, 0},
        {"A\x00\x00"s, encoding::DEFAULT, encoding::UTF16, 0},
        {"AB", encoding::DEFAULT, encoding::ASCII, 0},
        {"A", encoding::DEFAULT, encoding::ASCII, 0},
        {"\x00\x00\x00\x41"s, encoding::DEFAULT, encoding::UTF32_BIG, 0},
        {"\x00\x41"s, encoding::DEFAULT, encoding::UTF16_BIG, 0},
        {"\x00\x00"s, encoding::DEFAULT, encoding::DEFAULT, 0},
        {"\nA", encoding::DEFAULT, encoding::DEFAULT, 0},
        {"", encoding::DEFAULT, encoding::DEFAULT, 0},
        // A chosen encoding is kept when there is no mark, and no byte is lost to the look.
        {"AB", encoding::UTF16, encoding::UTF16, 0},
        {"+abc", encoding::UTF8, encoding::UTF8, 0},
        {"\xEF\xBB\x41", encoding::UTF8, encoding::UTF8, 0},
        {"\xFF\xFE\x41\x00"s, encoding::UTF8, encoding::UTF16, 2},
    };
    for (const auto& c : cases) {
        auto m = memory_of(c.bytes);
        // The earlier encoding is an input to detection. DEFAULT permits guessing, a chosen
        // encoding survives when no mark is found, and a mark overrides even a chosen one, as in
        // the last case, where UTF8 becomes UTF16.
        m->set_encoding(c.before);
        m->detect_encoding();
        EXPECT_EQ(enum_name(m->encoding()), enum_name(c.after)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(m->position(), c.position) << testing::PrintToString(c.bytes);
    }
}

TEST(StreamEncoding, WriteBomOnlyAtTheStart) {
    struct Case {
        encoding e;
        std::string mark;
    } cases[] = {
        {encoding::DEFAULT, ""},
        {encoding::ASCII, ""},
        {encoding::UTF8, "\xEF\xBB\xBF"},
        {encoding::UTF16, "\xFF\xFE"},
        {encoding::UTF16_BIG, "\xFE\xFF"},
        {encoding::UTF7, "+/v8-"},
        {encoding::UTF32, "\xFF\xFE\x00\x00"s},
        {encoding::UTF32_BIG, "\x00\x00\xFE\xFF"s},
    };
    for (const auto& c : cases) {
        auto m = C_Memory_stream_contig::create();
        m->set_encoding(c.e);
        EXPECT_TRUE(m->write_bom());
        EXPECT_EQ(contents(m), c.mark) << enum_name(c.e);
        m->write_byte('x');
        // The second call comes after a byte has been written. It still reports success but adds
        // nothing, so callers can't use the result to learn whether a mark was written.
        EXPECT_TRUE(m->write_bom());
        EXPECT_EQ(contents(m), c.mark + "x") << enum_name(c.e);
    }
}

TEST(StreamText, WritesAndReadsBackEveryEncoding) {
    const Str sample("a€😀+~");  // one, three and four UTF-8 bytes; "+" and "~" are UTF-7 special
    // U+1F600 needs a surrogate pair in UTF-16: less 0x10000 it is 0xF600, whose upper ten bits
    // give D83D and lower ten DE00. UTF-7 packs 20AC D83D DE00, 48 bits, into the eight base64
    // digits IKzYPd4A. A plus sign is written as "+-", and "~" has to go through base64 as
    // "+AH4-".
    struct Case {
        encoding e;
        std::string bytes;
    } cases[] = {
        {encoding::UTF8, "a\xE2\x82\xAC\xF0\x9F\x98\x80+~"},
        {encoding::UTF16, "a\x00\xAC\x20\x3D\xD8\x00\xDE+\x00~\x00"s},
        {encoding::UTF16_BIG, "\x00\x61\x20\xAC\xD8\x3D\xDE\x00\x00+\x00~"s},
        {encoding::UTF32,
         "a\x00\x00\x00\xAC\x20\x00\x00\x00\xF6\x01\x00+\x00\x00\x00~\x00\x00\x00"s},
        {encoding::UTF32_BIG,
         "\x00\x00\x00\x61\x00\x00\x20\xAC\x00\x01\xF6\x00\x00\x00\x00+\x00\x00\x00~"s},
        {encoding::UTF7, "a+IKzYPd4A-+-+AH4-"},
    };
    for (const auto& c : cases) {
        auto m = C_Memory_stream_contig::create();
        m->set_encoding(c.e);
        EXPECT_TRUE(m->write_text(sample));
        EXPECT_EQ(contents(m), c.bytes) << enum_name(c.e);
        m->rewind();
        EXPECT_EQ(m->read_text(100), sample) << enum_name(c.e);
        EXPECT_TRUE(m->eof()) << enum_name(c.e);
    }
    // These two encodings pass the UTF-8 bytes through unchanged, so a read of 3 ends inside the
    // three-byte euro sign.
    for (encoding e : {encoding::DEFAULT, encoding::ASCII}) {
        auto m = C_Memory_stream_contig::create();
        m->set_encoding(e);
        EXPECT_TRUE(m->write_text(sample));
        EXPECT_EQ(contents(m), sample.text());
        m->rewind();
        EXPECT_EQ(m->read_text(3), "a\xE2\x82");  // bytes, not characters
    }
}

TEST(StreamText, DamagedTextBecomesReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    // A unit that fails to complete a pair is still decoded by itself: D800 0061 gives a
    // replacement and then "a". In UTF-7 a "-" that ends a base64 run is swallowed, while another
    // ending character such as "." is kept as text.
    struct Case {
        encoding e;
        std::string bytes, text;
    } cases[] = {
        {encoding::UTF16, "\x00\xD8\x61\x00"s, fffd + "a"},  // high surrogate without partner
        {encoding::UTF16, "\x00\xDC"s, fffd},                // low surrogate alone
        {encoding::UTF16, "a\x00\x62"s, "a" + fffd},         // unit cut by the end
        {encoding::UTF16_BIG, "\xD8\x3D\x00\x61"s, fffd + "a"},
        {encoding::UTF32, "\x00\x00\x11\x00"s, fffd},  // beyond U+10FFFF
        {encoding::UTF32, "\x00\xD8\x00\x00"s, fffd},  // a surrogate
        {encoding::UTF32_BIG, "\x00\x00\x00\x61\x00"s, "a" + fffd},
        {encoding::UTF7, "+AGE", "a"},  // run ended by the end of the text
        {encoding::UTF7, "a+AGE-b", "aab"},
        {encoding::UTF7, "+AGE.", "a."},
        {encoding::UTF7, "1+-1", "1+1"},
        {encoding::UTF7, "\xC3\xA9", fffd + fffd},  // UTF-7 is 7-bit
    };
    for (const auto& c : cases) {
        auto m = memory_of(c.bytes);
        m->set_encoding(c.e);
        EXPECT_EQ(m->read_text(100).text(), c.text)
            << enum_name(c.e) << " " << testing::PrintToString(c.bytes);
    }
    // Damaged UTF-8 going out: one replacement per bad part, never a surrogate or overlong.
    auto m = C_Memory_stream_contig::create();
    m->set_encoding(encoding::UTF16);
    EXPECT_TRUE(m->write_text("a\xFF\xED\xA0\x80\xC0\xAF"));
    // ED A0 80 would spell the surrogate D800 and C0 AF an overlong "/". Each of the six bad bytes
    // gets its own U+FFFD, stored low byte first as FD FF.
    EXPECT_EQ(contents(m), "a\x00"s + "\xFD\xFF\xFD\xFF\xFD\xFF\xFD\xFF\xFD\xFF\xFD\xFF");
}

TEST(StreamText, ReadTextNeverSplitsACharacter) {
    auto m = memory_of("a\xC3\xA9\xC3\xA9z");  // aééz
    m->set_encoding(encoding::UTF8);
    EXPECT_EQ(m->read_text(2), "a\xC3\xA9");  // the second byte read starts "é": finish it
    EXPECT_EQ(m->read_text(1), "\xC3\xA9");
    EXPECT_EQ(m->read_text(9), "z");
    EXPECT_EQ(m->read_text(9), "");

    auto pair = memory_of("\x3D\xD8\x00\xDE\x61\x00"s);
    pair->set_encoding(encoding::UTF16);
    // D83D is half a character, so a request for 1 also takes DE00. The position then stands on 61
    // 00, which the next read returns as "a".
    EXPECT_EQ(pair->read_text(1), "😀");
    EXPECT_EQ(pair->read_text(1), "a");
}

TEST(StreamLine, LineEndsDependOnTheEncoding) {
    // A lone CR ends a line in UTF-16 and guessed ASCII but stays in the text in UTF-8, except at
    // the very end, where "c\r" gives "c". A final line end adds no empty line. In "+/v8AYQ-" the
    // mark's base64 run continues: the 8 holds two zero bits beyond U+FEFF, and with AYQ they form
    // 0x0061, the letter "a".
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"UTF-8 with mark, CR LF", bom + "a\r\nb\r\n", {"a", "b"}},
        {"UTF-8, last line without end", bom + "a\nlast", {"a", "last"}},
        {"UTF-8 keeps a lone CR", bom + "a\rb\nc\r", {"a\rb", "c"}},
        {"UTF-8 empty lines", bom + "\n\r\n\n", {"", "", ""}},
        {"UTF-16", "\xFF\xFE\x61\x00\r\x00\n\x00"s, {"a"}},
        {"UTF-16 lone CR", "\xFF\xFE\x61\x00\r\x00\x62\x00"s, {"a", "b"}},
        {"UTF-16 big", "\xFE\xFF\x00\x61\x00\n\x00\x62\x00\r"s, {"a", "b"}},
        {"UTF-32", "\xFF\xFE\x00\x00\x61\x00\x00\x00\r\x00\x00\x00\n\x00\x00\x00"s, {"a"}},
        {"guessed ASCII", "one\rtwo\r\nthree\nfour", {"one", "two", "three", "four"}},
        {"UTF-7", "+/v8-a+AOk-\r\n+-", {"a\xC3\xA9", "+"}},
        {"UTF-7 mark run going on", "+/v8AYQ-\n", {"a"}},
        {"empty", "", {}},
    };
    // No encoding is set here, so the first read_line has to detect it before it can tell where a
    // line ends.
    for (const auto& c : cases) EXPECT_EQ(lines_of(memory_of(c.bytes)), c.lines) << c.what;
}

TEST(StreamLine, MarkedLinesComeBackInEveryEncoding) {
    for (encoding e : {encoding::UTF8, encoding::UTF16, encoding::UTF16_BIG, encoding::UTF7,
                       encoding::UTF32, encoding::UTF32_BIG}) {
        auto m = C_Memory_stream_contig::create();
        m->set_encoding(e);
        EXPECT_TRUE(m->write_bom());
        EXPECT_TRUE(m->write_line("first é+"));
        EXPECT_TRUE(m->write_line(""));
        // The last line is written without a line end, so it must be returned because the stream
        // ends there.
        EXPECT_TRUE(m->write_text("😀 last"));
        m->rewind();
        // Forgetting the encoding forces the reader to recover it from the mark alone; the check
        // after the lines confirms that the stream then reports the detected one.
        m->set_encoding(encoding::DEFAULT);
        EXPECT_EQ(lines_of(m), (std::vector<std::string>{"first é+", "", "😀 last"}))
            << enum_name(e);
        EXPECT_EQ(enum_name(m->encoding()), enum_name(e));
    }
}

TEST(StreamLine, LongUtf8LineComesBackInPieces) {
    std::string line(10000, 'x');
    auto m = memory_of(line + "\r\nend");
    m->set_encoding(encoding::UTF8);
    // A UTF-8 line is handed out in pieces of at most 4096 characters, and nothing in the result
    // says that the line goes on. Here 10000 is split into 4096, 4096 and 1808, and the line end
    // is consumed with the last piece.
    EXPECT_EQ(m->read_line().length(), 4096);
    EXPECT_EQ(m->read_line().length(), 4096);
    EXPECT_EQ(m->read_line().text(), std::string(10000 - 8192, 'x'));
    EXPECT_EQ(m->read_line(), "end");
    EXPECT_TRUE(m->eof());

    std::string wide;
    for (int i = 0; i < 5000; ++i) wide += "\xC3\xA9";
    auto w = memory_of(wide);
    w->set_encoding(encoding::UTF8);
    Str first = w->read_line();
    EXPECT_EQ(first.length(), 4096);
    // The limit counts characters, not bytes: 4096 two-byte characters make 8192 bytes and leave
    // 904 characters for the next read.
    EXPECT_EQ(first.byte_length(), 8192);
    EXPECT_EQ(w->read_line().length(), 5000 - 4096);
}

// A read that stops between "\r" and "\n" must not turn one line end into two.
TEST(StreamLine, CrLfCutByTheChunkIsOneLineEnd) {
    auto m = memory_of("\xFF\xFE\x61\x00\r\x00\n\x00\x62\x00"s);
    m->set_chunk(2);
    // An LF taken for a second line end would show up as an empty string between "a" and "b".
    EXPECT_EQ(lines_of(m), (std::vector<std::string>{"a", "b"}));
}

TEST(StreamLine, ReadsMillionsOfBytesOfShortLines) {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + "\r\n";
    auto m = memory_of(text);
    m->set_encoding(encoding::UTF8);
    int count = 0;
    // The loop counts for itself because lines_of stops at 100000 lines. The total also shows that
    // the last CR LF isn't followed by an extra empty line.
    for (; !m->eof(); ++count) {
        Str line = m->read_line();
        if (count == 123456) {
            EXPECT_EQ(line, "line 123456");
        }
    }
    EXPECT_EQ(count, 200000);
}

TEST(StreamBytes, WordsAreLittleEndianAndMissingBytesCountAsZero) {
    struct Case {
        std::string bytes;
        // The first byte is the lowest: 01 02 gives 0x0201. Four FF bytes give 4294967295 and not
        // -1, so the value isn't sign-extended into int64_t.
        int64_t word, dword;
    } cases[] = {
        {"\x01\x02\x03\x04", 0x0201, 0x04030201},
        {"\xFF\xFF\xFF\xFF", 0xFFFF, 0xFFFFFFFF},
        {"\x01\x02\x03", 0x0201, 0x030201},
        {"\x01", 0x01, 0x01},
        {"", 0, 0},
    };
    // Each read gets its own stream, since read_word would move the position and read_dword would
    // start at the third byte.
    for (const auto& c : cases) {
        EXPECT_EQ(memory_of(c.bytes)->read_word(), c.word);
        EXPECT_EQ(memory_of(c.bytes)->read_dword(), c.dword);
    }
    auto m = memory_of("\x07");
    EXPECT_EQ(m->read_byte(), 7);
    // At the end read_byte gives 0, the same as for a stored zero byte, so a caller has to ask
    // eof() to tell them apart.
    EXPECT_EQ(m->read_byte(), 0);
}

TEST(StreamBytes, ReadBytesReplacesTheContents) {
    auto m = memory_of("abcde");
    // Seven old items are more than any read here returns, so leftovers would show. A request for
    // 0 bytes fails and leaves them alone, whereas a read at the end of the stream fails and
    // empties the array.
    DynAByte bytes{9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(m->read_bytes(bytes, 0));
    EXPECT_EQ(bytes.count(), 7);
    EXPECT_TRUE(m->read_bytes(bytes, 3));
    EXPECT_EQ(bytes.items(), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_TRUE(m->read_bytes(bytes, INT64_MAX));  // shortened to what is there
    EXPECT_EQ(bytes.items(), (std::vector<uint8_t>{'d', 'e'}));
    EXPECT_FALSE(m->read_bytes(bytes, 4));
    EXPECT_TRUE(bytes.empty());

    m->rewind();
    // read_into takes its byte count from the array's present size and returns how many bytes it
    // got, unlike read_bytes, which resizes the array.
    DynAByte into{0, 0};
    EXPECT_EQ(m->read_into(into), 2);
    EXPECT_EQ(into.items(), (std::vector<uint8_t>{'a', 'b'}));
    m->close();
    EXPECT_EQ(m->read_into(into), 0);
    EXPECT_FALSE(m->read_bytes(bytes, 1));
    EXPECT_EQ(m->write_bytes(into), 0);
}

// Records the size of every write it is given.
class C_Counting_sink : public Zant_class<C_Counting_sink, C_Stream> {
public:
    using C_Stream::write_bytes;
    // Records the attempt before deciding, so refused bytes are in writes and data too. A write
    // that would pass the limit is refused whole with 0, even if part of it would fit; a negative
    // limit accepts everything.
    int64_t write_bytes(const uint8_t* src, int64_t n) override {
        writes.push_back(n);
        data.append(reinterpret_cast<const char*>(src), n);
        return limit < 0 || std::ssize(data) <= limit ? n : 0;
    }
    std::vector<int64_t> writes;
    std::string data;
    int64_t limit = -1;  // refuses writes beyond this many bytes
};

TEST(StreamCopy, CopiesInPiecesOfOneMebibyte) {
    std::string source(2621440, '\0');  // 2.5 MiB
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 7);
    auto from = memory_of(source);
    auto to = C_Counting_sink::create();
    EXPECT_EQ(to->copy_from(from, from->size()), 2621440);
    EXPECT_EQ(to->writes, (std::vector<int64_t>{1048576, 1048576, 524288}));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both large strings.
    EXPECT_TRUE(to->data == source);
}

TEST(StreamCopy, StopsAtTheSourceEndAndAtARefusingTarget) {
    auto from = memory_of("0123456789");
    auto to = C_Counting_sink::create();
    EXPECT_EQ(to->copy_from(from, 0), 0);
    EXPECT_EQ(to->copy_from(from, -4), 0);
    EXPECT_EQ(to->copy_from(from, 3), 3);
    EXPECT_EQ(to->copy_from(from, 100), 7);  // up to the end of the source only
    // Only two entries: the copies of 0 and -4 bytes didn't reach the target's write_bytes at all.
    EXPECT_EQ(to->writes, (std::vector<int64_t>{3, 7}));
    EXPECT_EQ(to->data, "0123456789");

    from->set_position(4);
    auto rest = C_Memory_stream_contig::create();
    EXPECT_EQ(rest->copy_rest_from(from), 6);
    EXPECT_EQ(contents(rest), "456789");

    auto big = memory_of(std::string(3000000, 'x'));
    auto full = C_Counting_sink::create();
    full->limit = 1500000;
    // The first piece of 1048576 bytes fits under 1500000, but the second would bring the total to
    // 2097152 and is refused. The result counts accepted bytes only, and two recorded writes show
    // that the copy stopped there.
    EXPECT_EQ(full->copy_from(big, big->size()), 1048576);
    EXPECT_EQ(full->writes.size(), 2u);
}

TEST(StreamNone, CallsOnNoneDoNothing) {
    Ref<C_Stream> none;
    // An empty Ref can still be called and gives neutral answers. It reports eof, so a read loop
    // ends at once, yet it doesn't count as closed.
    EXPECT_TRUE(none->eof());
    EXPECT_EQ(none->read_line(), "");
    EXPECT_EQ(none->read_text(5), "");
    EXPECT_EQ(none->read_dword(), 0);
    EXPECT_FALSE(none->write_text("x"));
    none->set_encoding(encoding::UTF16);
    none->close();
    EXPECT_EQ(enum_name(none->encoding()), "DEFAULT");
    EXPECT_FALSE(none->is_closed());

    Ref<C_Memory_stream> memory;
    memory->write_byte(1);
    EXPECT_EQ(memory->size(), 0);
    Ref<C_Memory_stream_contig> contig;
    EXPECT_FALSE(contig->write_line("x"));
    EXPECT_EQ(contig->size(), 0);
    auto source = memory_of("abc");
    EXPECT_EQ(contig->copy_from(source, 3), 0);
    EXPECT_EQ(source->position(), 0);  // nothing taken from the source

    Ref<C_File_stream> file;
    EXPECT_TRUE(file->eof());
    EXPECT_EQ(file->write_bytes(DynAByte{1, 2}), 0);
}

TEST(StreamFile, OpenReadOfAMissingFileCreatesNothing) {
    Temp_dir dir;
    for (auto open : {open_read, open_read_anyway}) {
        // A failed open still returns a stream object, so has_file() is what tells a caller that
        // there is nothing behind it.
        auto f = open(Str(dir.path("missing.jpg")));
        EXPECT_FALSE(f->has_file());
        EXPECT_TRUE(f->eof());
        EXPECT_EQ(f->size(), 0);
        DynAByte bytes;
        EXPECT_FALSE(f->read_bytes(bytes, 10));
        EXPECT_EQ(f->read_line(), "");
        EXPECT_EQ(f->write_bytes(DynAByte{1}), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.path("missing.jpg")));
    }
    EXPECT_FALSE(open_read("")->has_file());
    // The explicit length 3 keeps the zero byte in the name. A system call would see just "a", so
    // such a name has to be turned down.
    EXPECT_FALSE(open_read(Str(std::string("a\0b", 3)))->has_file());
    EXPECT_FALSE(open_read(Str(dir.path()))->has_file());  // a directory is not a file
}

TEST(StreamFile, WriteOnlyStreamReportsItsPositionAsSize) {
    Temp_dir dir;
    std::string name = dir.path("out.bin");
    write_file(name, "old contents");
    {
        auto f = open_write(Str(name), false);
        EXPECT_TRUE(f->has_file());
        EXPECT_TRUE(f->write_only());
        EXPECT_EQ(enum_name(f->mode()), "WRITE");
        EXPECT_EQ(f->size(), 0);  // emptied
        EXPECT_EQ(f->write_bytes(DynAByte{'a', 'b', 'c', 'd'}), 4);
        // Moving back to 1 makes size() report 1 although four bytes were written. The file itself
        // isn't cut, as the final read of "abcd" shows.
        f->set_position(1);
        EXPECT_EQ(f->size(), 1);
        EXPECT_TRUE(f->eof());
        DynAByte bytes;
        EXPECT_FALSE(f->read_bytes(bytes, 2));
        EXPECT_EQ(f->read_byte(), 0);
    }
    EXPECT_EQ(read_file(name), "abcd");
}

TEST(StreamFile, KeepReadsAndWritesTheExistingFile) {
    Temp_dir dir;
    std::string name = dir.path("keep.bin");
    write_file(name, "0123456789");
    auto f = open_write(Str(name), true);
    EXPECT_FALSE(f->write_only());
    EXPECT_EQ(f->size(), 10);
    EXPECT_EQ(f->position(), 0);
    // Three before the end is 7, and reading '7' moves to 8. Two back is 6, where 'x' replaces '6'
    // and leaves the position at 7.
    f->set_position(-3, disp::ENDING);
    EXPECT_EQ(f->read_byte(), '7');
    f->set_position(-2, disp::CURRENT);
    EXPECT_EQ(f->write_bytes(DynAByte{'x'}), 1);
    f->set_position(-5, disp::BEGINNING);  // impossible: stays
    EXPECT_EQ(f->position(), 7);
    // Position 12 lies beyond the ten bytes. The write there extends the file to 13 bytes, with
    // zeros at offsets 10 and 11.
    f->set_position(12);
    EXPECT_TRUE(f->eof());
    EXPECT_EQ(f->write_bytes(DynAByte{'!'}), 1);
    f->close();
    EXPECT_TRUE(f->is_closed());
    EXPECT_TRUE(f->eof());
    EXPECT_EQ(f->write_bytes(DynAByte{'?'}), 0);
    EXPECT_EQ(read_file(name), "012345x789\0\0!"s);

    auto created = open_write(Str(dir.path("new.bin")), true);
    EXPECT_TRUE(created->has_file());
    EXPECT_TRUE(std::filesystem::exists(dir.path("new.bin")));
}

TEST(StreamFile, ReadsLinesAndBytesFromAFile) {
    Temp_dir dir;
    std::string name = dir.path("lines.txt");
    write_file(name, "\xFF\xFE\x61\x00\r\x00\x62\x00\r\x00\n\x00"s);
    auto f = open_read(Str(name));
    EXPECT_EQ(enum_name(f->mode()), "READ");
    EXPECT_EQ(lines_of(f), (std::vector<std::string>{"a", "b"}));
    f->rewind();
    // Rewinding goes to the true start, before the mark, so its bytes FF FE are read as the
    // little-endian word 0xFEFF.
    EXPECT_EQ(f->read_word(), 0xFEFF);
    EXPECT_EQ(f->write_bytes(DynAByte{1}), 0);  // opened for reading only
}

TEST(StreamFile, DestroyingTheStreamClosesTheFile) {
    Temp_dir dir;
    std::string name = dir.path("a.bin");
    write_file(name, "x");
    int fd = -1;
    {
        auto f = open_read(Str(name));
        fd = f->handle();
        // This must hold for the later checks to mean anything: fcntl also returns -1 for a
        // descriptor of -1.
        ASSERT_GE(fd, 0);
        EXPECT_NE(fcntl(fd, F_GETFD), -1);
    }
    // The check follows the close directly, because the system may give the same number to the
    // next file opened.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);

    auto g = open_read(Str(name));
    fd = g->handle();
    // destroy() closes the file at once and also leaves g itself as none.
    g->destroy();
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_TRUE(g.is_none());
}

}  // namespace
}  // namespace quovex
