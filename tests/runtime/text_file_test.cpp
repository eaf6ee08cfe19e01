#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/file_stream.h"
#include "runtime/text_file.h"

#include "support/temp_dir.h"

namespace quovex {
namespace {

using namespace std::string_literals;

using test_support::Temp_dir;

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> plain(const DynAStr& lines) {
    std::vector<std::string> out;
    for (const Str& line : lines) out.push_back(line.text());
    return out;
}

TEST(Text, ReadsTheLinesOfEachKindOfFile) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"UTF-8 mark and two CR LF lines", "\xEF\xBB\xBFone\r\ntwo\r\n", {"one", "two"}},
        {"last line without an end", "first\r\nlast", {"first", "last"}},
        {"UTF-16 by its mark", "\xFF\xFE\x61\x00\x0D\x00\x0A\x00"s, {"a"}},
        {"UTF-16 by guess", "\x41\x00"s, {"A"}},
        {"no mark, printable: UTF-8", "AB\xC3\xA9\rC\n", {"AB\xC3\xA9\rC"}},
        {"UTF-8 keeps a lone CR", "\xEF\xBB\xBF\x61\rb\n", {"a\rb"}},
        {"UTF-16 lone CR ends a line", "\xFF\xFE\x61\x00\r\x00\x62\x00"s, {"a", "b"}},
        {"starts with a line end", "\n\nx", {"", "", "x"}},
        {"empty", "", {}},
    };
    Temp_dir dir;
    for (const auto& c : cases) {
        std::string name = dir.path("case.txt");
        std::ofstream(name, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(plain(read_text_lines(Str(name))), c.lines) << c.what;
    }
    EXPECT_TRUE(read_text_lines(Str(dir.path("missing.txt"))).empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path("missing.txt")));
}

TEST(Text, WritesUtf8WithMarkAndCrLf) {
    Temp_dir dir;
    std::string name = dir.path("out.txt");
    std::ofstream(name, std::ios::binary) << std::string(100, 'z');  // longer than the new text
    DynAStr lines{"a", "\xC3\xA9", ""};
    EXPECT_TRUE(write_text_lines(Str(name), lines));
    EXPECT_EQ(read_file(name), "\xEF\xBB\xBF\x61\r\n\xC3\xA9\r\n\r\n");
    EXPECT_EQ(plain(read_text_lines(Str(name))), plain(lines));

    EXPECT_TRUE(write_text_lines(Str(name), DynAStr{}));
    EXPECT_EQ(read_file(name), "\xEF\xBB\xBF");
}

// Other instances read the language files while one rewrites them: a reader that opened the
// file before the write goes on seeing the whole old text, and nothing is left beside it.
TEST(Text, AWriteReplacesTheFileInOneStep) {
    Temp_dir dir;
    std::string name = dir.path("lang.txt");
    ASSERT_TRUE(write_text_lines(Str(name), DynAStr{"old", "text"}));
    std::ifstream reader(name, std::ios::binary);
    ASSERT_TRUE(write_text_lines(Str(name), DynAStr{"new"}));
    std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, "\xEF\xBB\xBFold\r\ntext\r\n");
    EXPECT_EQ(read_file(name), "\xEF\xBB\xBFnew\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(Text, WriteThatCannotHappenIsAFailure) {
    Temp_dir dir;
    EXPECT_FALSE(write_text_lines(Str(dir.path("no/such/dir.txt")), DynAStr{"x"}));
    EXPECT_FALSE(write_text_lines(Str(dir.path()), DynAStr{"x"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path("no")));
}

// Lowers this process's file size limit, as a full disk would stop a write part way.
struct File_size_limit {
    rlimit old{};
    void (*old_handler)(int) = nullptr;
    explicit File_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit lower = old;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~File_size_limit() {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, old_handler);
    }
};

// A write that a full disk stops part way is a failure, and the file keeps its old text
// rather than a cut one.
TEST(Text, WriteCutShortIsAFailureAndKeepsTheOldFile) {
    Temp_dir dir;
    std::string name = dir.path("cut.txt");
    ASSERT_TRUE(write_text_lines(Str(name), DynAStr{"old"}));
    DynAStr lines;
    for (int i = 0; i < 50; ++i) lines.add("0123456789");
    bool written = true;
    int64_t put = 0;
    {
        File_size_limit limit(100);
        written = write_text_lines(Str(name), lines);
        auto f = open_write(Str(dir.path("raw.bin")), false);
        DynAByte bytes;
        bytes.items().assign(300, 'x');
        put = f->write_bytes(bytes);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(name), "\xEF\xBB\xBFold\r\n");
    EXPECT_EQ(put, 100);  // the limit did cut writes short
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);  // the file and raw.bin: no half-written copy beside them
}

}  // namespace
}  // namespace quovex
