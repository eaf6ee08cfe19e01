/*
 * Checks the built-in table of release notes and the function that takes the current version label
 * from it. The table is a flat list of lines in which a header starts a release and the lines up
 * to the next header are its changes, oldest release first. Two tests walk the real table, one
 * ties its newest label to the build's version, and the last feeds small made-up tables to
 * version_label.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "viewer/release_history.h"

namespace quovex {
namespace {

int count_quotes(const Str& line) {
    int n = 0;
    for (char c : line.view()) n += c == '"';
    return n;
}

TEST(ReleaseHistory, HeadersCarryDistinctLabelsInDateOrder) {
    // The pattern contains a parenthesis followed by a quote, which would end a plain raw string
    // early; hence the "re" delimiter.
    const std::regex header(R"re(UPDATED \((\d+)-(\d+)-(\d+)\), VER "([^"]+)":)re");
    std::set<std::string> labels;
    std::vector<std::tuple<int, int, int>> dates;
    for (const Str& line : release_history()) {
        if (!line.starts_with("UPDATED")) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line.text(), m, header)) << line.text();
        EXPECT_TRUE(labels.insert(m[4]).second) << "label twice: " << m[4];
        // The cast matters because isdigit is undefined for negative char values.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(m[4].str()[0]))) << m[4];
        // Tuples compare number by number, so 2025-9-1 comes before 2025-10-1, which a comparison
        // of texts would reverse.
        dates.emplace_back(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
    }
    ASSERT_GE(dates.size(), 2u);
    // Strictly less: two releases of the same date fail as well.
    for (size_t i = 1; i < dates.size(); ++i) EXPECT_LT(dates[i - 1], dates[i]) << i;
}

TEST(ReleaseHistory, EveryReleaseListsQuotedChanges) {
    const DynAStr& lines = release_history();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.get(0).starts_with("UPDATED"));
    int releases = 0, details = 0;  // details: of the release read last
    for (const Str& line : lines) {
        if (line.starts_with("UPDATED")) {
            // The first header has no release before it to check.
            if (releases++ > 0) {
                EXPECT_GT(details, 0) << "no change before " << line.text();
            }
            details = 0;
            continue;
        }
        ++details;
        EXPECT_TRUE(line.starts_with("\tADDED:") || line.starts_with("\tFIXED:") ||
                    line.starts_with("\tCHANGED:"))
            << line.text();
        // Four quotes make two quoted texts, so a quote inside either text fails.
        EXPECT_EQ(count_quotes(line), 4) << line.text();
    }
    // No header follows the last release, so the loop never checks it.
    EXPECT_GT(details, 0) << "the newest release lists no change";
}

// The build's version (CMake's project()) and the label the program shows are one number.
TEST(ReleaseHistory, TheNewestLabelCarriesTheBuildsVersion) {
    std::string label = version_label(release_history()).text();
    // Compares up to the first blank: "1.2 beta" would count as "1.2". Without a blank, find gives
    // npos and the whole label is compared.
    EXPECT_EQ(label.substr(0, label.find(' ')), QUOVEX_PROJECT_VERSION) << label;
}

TEST(ReleaseHistory, VersionLabelEdgeCases) {
    struct Case {
        const char* what;
        DynAStr lines;
        const char* label;
    };
    // The last line that starts with UPDATED, leading blanks aside, decides alone: if it has no
    // pair of quotes the label is empty, with no return to an earlier header.
    const Case cases[] = {
        {"empty table", {}, ""},
        {"leading blanks", {"   UPDATED (2025-1-1), VER \"2.0\":"}, "2.0"},
        {"no header", {"\tADDED: \"One.\" \"Один.\"", "VER \"2.0\""}, ""},
        {"header without quotes", {"UPDATED (2025-1-1), VER 2.0:"}, ""},
        {"unbalanced quotes", {"UPDATED (2025-1-1), VER \"2.0:"}, ""},
        {"last header without quotes wins",
         {"UPDATED (2024-1-1), VER \"1.0\":", "UPDATED (2025-1-1), VER 2.0:"},
         ""},
        {"last header counts",
         {"UPDATED (2024-1-1), VER \"1.0\":", "\tFIXED: \"A.\" \"Б.\"",
          "UPDATED (2025-1-1), VER \"1.1\":"},
         "1.1"},
        {"later lines ignored",
         {"UPDATED (2025-1-1), VER \"2.0\":", "\tADDED: \"One.\" \"Один.\"", "note \"3.0\""},
         "2.0"},
        {"first pair of quotes", {"UPDATED \"a\" \"b\""}, "a"},
        {"empty label", {"UPDATED (2025-1-1), VER \"\":"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(version_label(c.lines), c.label) << c.what;
}

}  // namespace
}  // namespace quovex
