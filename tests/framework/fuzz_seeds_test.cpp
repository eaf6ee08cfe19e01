// Replays the menu description seeds of the fuzzers (tests/fuzz_seeds/menu), including inputs
// that once crashed, through the parser.
#include <gtest/gtest.h>

#include <string_view>

#include "framework/menu.h"
#include "support/seed_files.h"

namespace quovex {
namespace {

using native::Menu_entry;

// Every entry's tag indexes its own name, children after their parent.
int64_t expect_tags_name_entries(const std::vector<Menu_entry>& entries, const DynAStr& names,
                                 int64_t next_tag) {
    for (const auto& e : entries) {
        EXPECT_EQ(e.tag, next_tag);
        EXPECT_EQ(names.get(e.tag), e.name);
        next_tag = expect_tags_name_entries(e.children, names, next_tag + 1);
    }
    return next_tag;
}

TEST(FuzzSeedsTest, MenuSeedsParseIntoConsistentEntries) {
    auto files = test_support::seed_files("menu");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        auto bytes = test_support::read_seed(file);
        auto menu = parse_menu(
            Str(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        SCOPED_TRACE(file.string());
        EXPECT_EQ(expect_tags_name_entries(menu.entries, menu.names, 0), menu.names.count());
    }
}

}  // namespace
}  // namespace quovex
