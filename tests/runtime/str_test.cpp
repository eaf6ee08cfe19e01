/*
 * Checks that Str counts, indexes, cuts and searches by character while its text is held as UTF-8
 * bytes. The samples mix characters of one to four bytes, so a byte offset mistaken for a
 * character index gives a different answer. The cached position is tested by comparing one walked
 * object with fresh ones, and by replacing an object's text after an indexed read.
 */
#include <gtest/gtest.h>

#include "runtime/str.h"

namespace quovex {
namespace {

TEST(Str, LengthCountsCharactersNotBytes) {
    EXPECT_EQ(Str("").length(), 0);
    EXPECT_EQ(Str("abc").length(), 3);
    EXPECT_EQ(Str("Zürich").length(), 6);
    EXPECT_EQ(Str("Zürich").byte_length(), 7);
    EXPECT_EQ(Str("日本語🙂").length(), 4);
}

TEST(Str, CharAtReturnsWholeCharactersAndEmptyOutOfRange) {
    Str s("aé日🙂z");
    EXPECT_EQ(s.char_at(0), "a");
    EXPECT_EQ(s.char_at(1), "é");
    EXPECT_EQ(s.char_at(2), "日");
    EXPECT_EQ(s.char_at(3), "🙂");
    EXPECT_EQ(s.char_at(4), "z");
    EXPECT_EQ(s.char_at(5), "");
    EXPECT_EQ(s.char_at(-1), "");
}

// Sequential indexing goes through the cached position; it must agree with fresh lookups,
// also when the walk goes backwards or asks for the last character of a long text.
TEST(Str, SequentialAndFreshIndexingAgree) {
    const std::string text = "Grüße aus Köln, 日本 und 🙂 am Ende";
    Str walked(text);
    std::vector<Str> forward;
    for (int64_t i = 0; i < walked.length(); ++i) forward.push_back(walked.char_at(i));
    // The forward walk has left the cached position at the end, so going backwards asks for
    // indexes before it.
    for (int64_t i = walked.length() - 1; i >= 0; --i) {
        EXPECT_EQ(walked.char_at(i), forward[i]) << i;
        EXPECT_EQ(Str(text).char_at(i), forward[i]) << i;
    }
    EXPECT_EQ(walked.char_at(walked.length() - 1), "e");
    std::string joined;
    for (auto& c : forward) joined += c.text();
    EXPECT_EQ(joined, text);
}

TEST(Str, SubstringIsInclusiveAndClamped) {
    Str s("añbc");
    // Both ends are character indexes. On these four characters {2, 99} stops at index 3 and {-5,
    // 0} starts at 0, while a start after the end index or past the text gives an empty string.
    struct Case {
        int64_t from, to;
        const char* want;
    } cases[] = {{0, 1, "añ"}, {1, 1, "ñ"}, {2, 99, "bc"}, {-5, 0, "a"}, {2, 1, ""}, {4, 9, ""}};
    for (auto& c : cases) EXPECT_EQ(s.substring(c.from, c.to), c.want) << c.from << ".." << c.to;
}

TEST(Str, IndexOfCountsCharacters) {
    Str s("über alles");
    EXPECT_EQ(s.index_of("alles"), 5);
    EXPECT_EQ(s.index_of("x"), -1);
    EXPECT_EQ(s.index_of(""), 0);
}

TEST(Str, AssigningNewTextForgetsTheCache) {
    Str s("ééééééééé");
    // Character 5 starts at byte 10. If that position outlived the assignment below, the next
    // lookup would begin beyond the three bytes of "abc".
    EXPECT_EQ(s.char_at(5), "é");
    s = std::string("abc");
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s.char_at(2), "c");
    s += "dé";
    EXPECT_EQ(s.length(), 5);
    EXPECT_EQ(s.char_at(4), "é");
}

TEST(Str, CaseMappingCoversNonAsciiAndKeepsDamagedBytes) {
    EXPECT_EQ(Str("Straße Ärger").upper(), "STRAßE ÄRGER");
    EXPECT_EQ(Str("ÄÖÜ Привет").lower(), "äöü привет");
    EXPECT_EQ(Str("abc\xff").upper(), "ABC\xff");
}

TEST(Str, DamagedUtf8NeverWalksOffTheEnd) {
    Str s("a\x80\x80\xe6");  // stray continuation bytes and a cut-off lead byte
    // Stray continuation bytes count with the character before them, and the cut-off lead byte
    // counts as one character, hence 2.
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(s.char_at(0), "a\x80\x80");
    EXPECT_EQ(s.char_at(1), "\xe6");
    EXPECT_EQ(s.char_at(2), "");
}

}  // namespace
}  // namespace quovex
