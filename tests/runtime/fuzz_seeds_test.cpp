// Replays the settings and language file seeds of the fuzzers (tests/fuzz_seeds/config and
// language), including inputs that once crashed, through the same entry points.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/config.h"
#include "runtime/localize_str.h"
#include "support/seed_files.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::read_seed;
using test_support::Scoped_env;
using test_support::seed_files;
using test_support::Temp_dir;

std::string as_text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Whatever the file holds, a value written reads back, and the rewrite keeps the values that
// were readable before it.
TEST(FuzzSeedsTest, SettingsSeedsReadAndRewrite) {
    auto files = seed_files("config");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        Temp_dir home;
        Scoped_env config_home{"XDG_CONFIG_HOME", home.path()};
        home.write("quovex/Fuzz.conf", as_text(read_seed(file)));
        for (const char* section : {"Main", "a]b"}) {
            auto store = C_Config::open_for_write("Fuzz", area::USER, section);
            const Str title = store->read_string("Title");
            const int64_t other = store->read_int("a=b");
            store->read_bool("x");
            store->read_real("Title");
            store->write_int("x", 1234);
            EXPECT_EQ(store->read_int("x"), 1234) << file << " [" << section << "]";
            EXPECT_EQ(store->read_string("Title"), title) << file;
            EXPECT_EQ(store->read_int("a=b"), other) << file;
        }
    }
}

// Whatever the language file holds, the table keeps its size and the language is listed.
TEST(FuzzSeedsTest, LanguageSeedsLoadAndUpdate) {
    auto files = seed_files("language");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        Temp_dir dir;
        dir.write("Fuzz_XX.lng", as_text(read_seed(file)));
        Localize_str service{Str(dir.path() + "/"), Str(dir.path() + "/")};
        service.load_language("XX", false);
        EXPECT_EQ(service.table_lines().count(), kTextCount) << file;
        EXPECT_NE(service.list_languages().view().find("Fuzz;XX"), std::string_view::npos) << file;
        service.ensure_default_language_file("EN", "English");
        EXPECT_TRUE(std::filesystem::exists(dir.path("English_EN.lng"))) << file;
        service.load_language("XX", false);
        EXPECT_EQ(service.table_lines().count(), kTextCount) << file;
    }
}

}  // namespace
}  // namespace quovex
