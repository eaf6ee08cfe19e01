/*
 * Stores settings as text, in a file per application for the user area and in a shared one for the
 * machine area. Inside a file, values stand under section headers as name=kind:text, such as
 * Mode=i:1 or Scale=s:0.5. Tests write through one store object and read through the same or
 * another one, or lay down file text by hand to check how it is parsed. The fixture points the XDG
 * variables into a temporary directory, so the settings of whoever runs the tests are neither read
 * nor changed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "runtime/config.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Scoped_env;
using test_support::Temp_dir;

class ConfigStore : public ::testing::Test {
protected:
    // Must stay the first member: the two below build their values from its path, and members are
    // constructed in order of declaration. In reverse, the variables are released before the
    // directory they point into.
    Temp_dir home;
    Scoped_env config_home{"XDG_CONFIG_HOME", home.path("config")};
    Scoped_env config_dirs{"XDG_CONFIG_DIRS", home.path("etc")};
};

TEST_F(ConfigStore, ValuesOfEveryKindReadBack) {
    auto store = C_Config::open_for_write("Vistrel", area::USER, "Main");
    // The text holds what could break a format of lines and sections: a line break, "=", "]", a
    // backslash and a space at the end.
    store->write_string("Title", "Grüße\nmit = und ] und \\ ");
    store->write_int("Mode", 2);
    store->write_int("Negative", -5);
    store->write_bool("Descendant", true);
    store->write_real("Scale", 0.5);
    EXPECT_EQ(store->read_string("Title"), "Grüße\nmit = und ] und \\ ");
    EXPECT_EQ(store->read_int("Mode"), 2);
    EXPECT_EQ(store->read_int("Negative"), -5);
    EXPECT_TRUE(store->read_bool("Descendant"));
    EXPECT_EQ(store->read_real("Scale"), 0.5);
    EXPECT_TRUE(store->exists("Mode"));
    EXPECT_FALSE(store->exists("Other"));

    // Another store object (as in the next run) sees the same values; no cache in between.
    auto again = C_Config::open_for_read("Vistrel", area::USER, "Main");
    EXPECT_EQ(again->read_int("Mode"), 2);
    // Reals are stored as text, under kind s. The line breaks on both sides make sure the whole
    // line matches, not just a part of it.
    EXPECT_NE(home.read("config/quovex/Vistrel.conf").find("\nScale=s:0.5\n"), std::string::npos);
}

TEST_F(ConfigStore, WritingAnUnchangedValueLeavesTheFileAlone) {
    auto store = C_Config::open_for_write("Same", area::USER, "Main");
    store->write_int("Mode", 1);
    std::string file = store->file_name().text();
    auto stamp = [&] { return std::filesystem::last_write_time(file); };
    auto before = stamp();
    // Each change replaces the file; an unchanged value must not.
    std::filesystem::last_write_time(file, before - std::chrono::hours(1));
    auto aged = stamp();
    store->write_int("Mode", 1);
    EXPECT_EQ(stamp(), aged);
    // The stored kind counts in the comparison: s:1 differs from i:1 although the digits agree.
    store->write_string("Mode", "1");  // another kind is a change
    EXPECT_NE(stamp(), aged);
    EXPECT_EQ(store->read_string("Mode"), "1");
}

// Writing keeps the value modulo 2^32 and reading takes it as signed: 4294967297 is 2^32 + 1 and
// gives 1, 4294967295 gives -1, and 2^31 turns into -2^31.
TEST_F(ConfigStore, IntegersKeepTheLowThirtyTwoBitsSigned) {
    auto store = C_Config::open_for_write("Quovex6", area::USER, "");
    struct Case {
        int64_t written, read;
    } cases[] = {{4294967297LL, 1}, {4294967295LL, -1}, {2147483648LL, -2147483648LL}, {-1, -1}};
    for (auto& c : cases) {
        store->write_int("N", c.written);
        EXPECT_EQ(store->read_int("N"), c.read) << c.written;
    }
}

TEST_F(ConfigStore, SectionsAreSeparateAndAnEmptySectionWorks) {
    auto main = C_Config::open_for_write("Vistrel", area::USER, "Main");
    auto dirs = C_Config::open_for_write("Vistrel", area::USER, "Move_to_dirs");
    auto language = C_Config::open_for_write("Quovex6", area::USER, "");
    main->write_string("Dir", "a");
    dirs->write_string("Dir", "b");
    language->write_string("Language", "DE");
    // This store was opened before the other section was written to the same file. If it wrote
    // back what it had seen at opening, the "b" of the other section would be lost.
    main->write_string("Dir", "c");
    EXPECT_EQ(main->read_string("Dir"), "c");
    EXPECT_EQ(dirs->read_string("Dir"), "b");
    EXPECT_EQ(C_Config::open_for_read("Quovex6", area::USER, "")->read_string("Language"), "DE");
    // The empty section is a place of its own, not another name for "Main".
    EXPECT_EQ(C_Config::open_for_read("Quovex6", area::USER, "Main")->read_string("Language"), "");
}

// Refused writes raise no error, so a caller learns of them only by reading back. A section that
// is a registry path has no file behind it, which the empty file name shows.
TEST_F(ConfigStore, ReadOnlyStoresAndRegistryPathsChangeNothing) {
    C_Config::open_for_read("Vistrel", area::USER, "Main")->write_int("Mode", 1);
    EXPECT_FALSE(C_Config::open_for_write("Vistrel", area::USER, "Main")->exists("Mode"));
    auto registry = C_Config::open_for_write(
        "Vistrel", area::MACHINE,
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    registry->write_string("ProductName", "x");
    EXPECT_EQ(registry->read_string("ProductName"), "");
    EXPECT_TRUE(registry->file_name().empty());
}

TEST_F(ConfigStore, MissingAndMistypedValuesReadNeutral) {
    auto store = C_Config::open_for_write("Vistrel", area::USER, "Main");
    EXPECT_EQ(store->read_string("None"), "");
    EXPECT_EQ(store->read_int("None"), 0);
    EXPECT_EQ(store->read_real("None"), 0.0);
    EXPECT_FALSE(store->read_bool("None"));
    // The default for absent booleans belongs to the store object and can be changed after
    // opening.
    store->missing_bool = true;
    EXPECT_TRUE(store->read_bool("None"));
    EXPECT_FALSE(store->exists("None"));  // the default is not written back
    store->write_string("Text", "12");
    EXPECT_EQ(store->read_int("Text"), 0);  // a text is not a 32-bit number
    // The kinds don't convert in this direction either: a number read as a string gives the empty
    // string.
    store->write_int("Number", 3);
    EXPECT_EQ(store->read_string("Number"), "");
}

// Underscores between digits are skipped, so 1_000.5 gives 1000.5. Parsing stops at the first
// character that does not fit, so 42abc gives 42, and exponents count: -2.5e1 is -25. An integer
// whose text is no number reads as 0.
TEST_F(ConfigStore, RealsParseTheStoredText) {
    home.write("config/quovex/Vistrel.conf",
               "[Main]\nA=s:1_000.5\nB=s:42abc\nTwo=i:2\nJunk=i:zz\nC=s:-2.5e1\n");
    auto store = C_Config::open_for_read("Vistrel", area::USER, "Main");
    EXPECT_EQ(store->read_real("A"), 1000.5);
    EXPECT_EQ(store->read_real("B"), 42.0);
    EXPECT_EQ(store->read_real("C"), -25.0);
    EXPECT_TRUE(store->read_bool("Two"));  // any non-zero number is true
    EXPECT_EQ(store->read_int("Junk"), 0);
}

TEST_F(ConfigStore, DamagedFileReadsWhatIsValidAndKeepsTheRestOnWrite) {
    // Holds a line without "=", a header without its closing bracket, an entry without a name, a
    // value without a kind, and bytes that are not valid UTF-8. Only the second header and Mode
    // are well formed.
    std::string damaged = "garbage line\n[Main\n=s:\n[Main]\nMode=i:1\nBroken=\n\xff\xfe\n";
    home.write("config/quovex/Vistrel.conf", damaged);
    auto store = C_Config::open_for_write("Vistrel", area::USER, "Main");
    EXPECT_EQ(store->read_int("Mode"), 1);
    EXPECT_EQ(store->read_string("Broken"), "");
    store->write_int("Order", 3);
    EXPECT_EQ(store->read_int("Order"), 3);
    EXPECT_EQ(store->read_int("Mode"), 1);
    // Adding Order rewrites the file, and lines that were not understood must be carried over byte
    // for byte, since they may be someone's data.
    std::string after = home.read("config/quovex/Vistrel.conf");
    EXPECT_NE(after.find("garbage line\n"), std::string::npos);
    EXPECT_NE(after.find("\xff\xfe"), std::string::npos);
}

TEST_F(ConfigStore, UnreadableStoreFailsQuietly) {
    // A directory where the file should be cannot be read, even by root.
    std::filesystem::create_directories(home.path("config/quovex/Vistrel.conf"));
    auto store = C_Config::open_for_write("Vistrel", area::USER, "Main");
    store->write_int("Mode", 2);
    EXPECT_EQ(store->read_int("Mode"), 0);
    EXPECT_FALSE(store->exists("Mode"));
    // The failed write must not have put a file in place of the directory.
    EXPECT_TRUE(std::filesystem::is_directory(home.path("config/quovex/Vistrel.conf")));
}

TEST_F(ConfigStore, ApplicationNamesCannotLeaveTheStoreDirectory) {
    auto store = C_Config::open_for_write("../../evil", area::USER, "Main");
    store->write_int("x", 1);
    EXPECT_EQ(store->read_int("x"), 1);
    // rfind with position 0 can match only at the very start, so this asks whether the file name
    // begins with the store directory.
    EXPECT_EQ(store->file_name().text().rfind(home.path("config/quovex/"), 0), 0u);
}

// In the machine area "A" and "B" share one store, while the user area under the same name and
// section stays separate.
TEST_F(ConfigStore, MachineAreaIgnoresTheApplicationName) {
    C_Config::open_for_write("A", area::MACHINE, "Shared")->write_string("k", "v");
    EXPECT_EQ(C_Config::open_for_read("B", area::MACHINE, "Shared")->read_string("k"), "v");
    EXPECT_EQ(C_Config::open_for_read("A", area::USER, "Shared")->read_string("k"), "");
}

TEST_F(ConfigStore, NoneStoreDoesNothing) {
    // A Ref that was never assigned can still be called through: writes vanish and reads give the
    // neutral value, so callers need no null check.
    Ref<C_Config> missing;
    missing->write_int("Mode", 1);
    EXPECT_EQ(missing->read_int("Mode"), 0);
    EXPECT_TRUE(C_Config::none().file_name().empty());
}

}  // namespace
}  // namespace quovex
