#include <gtest/gtest.h>

#include <regex>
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

TEST(ReleaseHistory, TableHasFiftySixLines) {
    EXPECT_EQ(release_history().count(), 56);
}

TEST(ReleaseHistory, HeadersCarryTheLabelsInOrder) {
    const std::regex header(R"re(UPDATED \((\d+)-(\d+)-(\d+)\), VER "([^"]+)":)re");
    std::vector<std::string> labels;
    std::vector<std::tuple<int, int, int>> dates;
    for (const Str& line : release_history()) {
        if (!line.starts_with("UPDATED")) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line.text(), m, header)) << line.text();
        labels.push_back(m[4]);
        dates.emplace_back(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"6.2", "6.3", "6.4", "6.5", "1.0 Solvane",
                                                "1.1 Solvane", "1.2 Solvane"}));
    ASSERT_EQ(dates.size(), 7u);
    EXPECT_EQ(dates.back(), std::make_tuple(2025, 2, 23));
    for (size_t i = 1; i < dates.size(); ++i) EXPECT_LT(dates[i - 1], dates[i]) << i;
}

TEST(ReleaseHistory, EveryOtherLineIsAQuotedChange) {
    const DynAStr& lines = release_history();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.get(0).starts_with("UPDATED"));
    int details = 0;
    for (const Str& line : lines) {
        if (line.starts_with("UPDATED")) continue;
        ++details;
        EXPECT_TRUE(line.starts_with("\tADDED:") || line.starts_with("\tFIXED:") ||
                    line.starts_with("\tCHANGED:"))
            << line.text();
        EXPECT_EQ(count_quotes(line), 4) << line.text();
    }
    EXPECT_EQ(details, 49);
}

// The build's version (CMake's project()) and the label the program shows are one number.
TEST(ReleaseHistory, TheNewestLabelCarriesTheBuildsVersion) {
    std::string label = version_label(release_history()).text();
    EXPECT_EQ(label.substr(0, label.find(' ')), QUOVEX_PROJECT_VERSION) << label;
}

TEST(ReleaseHistory, VersionLabelEdgeCases) {
    struct Case {
        const char* what;
        DynAStr lines;
        const char* label;
    };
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
