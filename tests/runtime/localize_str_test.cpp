/*
 * Exercises the table of interface texts and its language files against real files in a temporary
 * directory. The fixture gives the service a program and a user directory there, and a test puts
 * language files in place before calling the service. The checks then read both sides: texts and
 * table lines from memory, and the written files as raw bytes. start_up picks the language
 * directory, writes the English file and loads the stored language. An English file that differs
 * from the built-in table is the signal to bring the other language files up to date, so the order
 * in which files are written and calls made decides the result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/config.h"
#include "runtime/localize_str.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Scoped_env;
using test_support::Temp_dir;

// The UTF-8 byte order mark. The service puts it at the front of the files it writes, so an
// expected beginning has to include it.
const std::string kBom = "\xEF\xBB\xBF";

// Builds file content in the form the service writes: the mark, then each line closed by CR LF,
// the last one included. An empty list gives the mark alone, which is enough for a file that only
// has to be listed.
std::string lng(std::initializer_list<const char*> lines) {
    std::string out = kBom;
    for (const char* line : lines) out += std::string(line) + "\r\n";
    return out;
}

class Localisation : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and the two below
    // take their paths from it.
    Temp_dir dir;
    Scoped_env config{"XDG_CONFIG_HOME", dir.path("config")};
    Localize_str service{dir.path("program"), dir.path("user")};

    // Creates the program directory only. The user directory does not exist until something is
    // written there.
    void SetUp() override { std::filesystem::create_directories(dir.path("program")); }
};

TEST_F(Localisation, BuiltinTableHasTenSectionsAndTheEnglishTexts) {
    DynAStr lines = service.table_lines();
    ASSERT_EQ(lines.count(), 228);
    int sections = 0;
    // starts_with yields a bool, which adds 1 for a section header such as [{Vistrel}] and 0 for a
    // key line.
    for (const auto& line : lines) sections += line.starts_with("[{");
    EXPECT_EQ(sections, 10);
    EXPECT_EQ(lines.get(0), "[{Vistrel}]");
    EXPECT_EQ(lines.get(1), "files=files");
    EXPECT_EQ(service.text(Txt::Vistrel_files), "files");
    EXPECT_EQ(service.text(Txt::Image_load_CanNotLoadToSave), "Can not load image to save");
    EXPECT_EQ(service.text(Txt::Additional_collage_by_dimensions), "... by dimensions");
    EXPECT_EQ(service.text(Txt::Long_operation_dialog_answer), "get_info");
    EXPECT_EQ(service.text(Txt::Long_operation_click), "click");
    EXPECT_EQ(service.text(Txt::Move_to_dirs_Select_target), "Select taret directory");
    EXPECT_EQ(service.text(Txt::Move_to_dirs_Not_found), "File to restore did not found");
    EXPECT_EQ(service.text(Txt::Edit_collage_print_underline), "_ (underline)");
    // A table line carries the key without its section: the constant joins section and key, the
    // line holds just the key. This also ties the last index to kTextCount, headers counted.
    EXPECT_EQ(lines.get(kTextCount - 1),
              "Select_directory=" + service.text(Txt::Select_directory_dialog_Select_directory));
}

TEST_F(Localisation, FreshStartWritesTheEnglishFileBesideTheProgram) {
    service.start_up();
    EXPECT_EQ(service.language_directory(), dir.path("program") + "/");
    std::string written = dir.read("program/English_EN.lng");
    ASSERT_TRUE(written.starts_with(kBom + "[{Vistrel}]\r\nfiles=files\r\n"));
    EXPECT_TRUE(written.ends_with("\r\n"));
    // One line feed for each of the 228 table lines, so the last line is closed too.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 228);
    EXPECT_EQ(written.find("\n\n"), std::string::npos);
}

TEST_F(Localisation, EnglishFileInTheParentDirectoryChoosesIt) {
    dir.write("English_EN.lng", lng({"[{Vistrel}]"}));
    service.start_up();
    // The parent is kept as an unresolved "/../" after the program directory, so the comparison is
    // on that text and not on a shortened path.
    EXPECT_EQ(service.language_directory(), dir.path("program") + "/../");
    // The file held a header and no keys. It now begins with the full table, so start_up rewrote
    // it where it was found.
    EXPECT_TRUE(dir.read("English_EN.lng").starts_with(kBom + "[{Vistrel}]\r\nfiles=files"));
}

TEST_F(Localisation, UnwritableLanguageDirectoryFallsBackToTheUserDirectory) {
    service.set_language_directory(dir.path("no/such/dir"));
    service.ensure_default_language_file("EN", "English");
    EXPECT_TRUE(dir.read("user/English_EN.lng").starts_with(kBom + "[{Vistrel}]"));
    // The fallback must not create the directory that was asked for.
    EXPECT_FALSE(std::filesystem::exists(dir.path("no/such/dir")));
}

TEST_F(Localisation, FindsAndListsLanguagesByCodeWithoutRegardToCase) {
    dir.write("program/Deutsch_de.lng", lng({"[{Vistrel}]", "files=Dateien"}));
    dir.write("program/English_EN.lng", lng({}));
    dir.write("program/notes.txt", "x");
    // The code is matched without case, but the path comes back as the file is spelled: asking for
    // DE returns Deutsch_de.lng.
    EXPECT_EQ(service.find_language_file("DE", dir.path("program")),
              dir.path("program/Deutsch_de.lng"));
    EXPECT_EQ(service.find_language_file("fr", dir.path("program")), "");
    EXPECT_EQ(service.find_language_file("de", dir.path("missing")), "");
    // Each file name is split at the underscore into name and code, so Deutsch_de.lng gives
    // "Deutsch;de". The text file is left out.
    EXPECT_EQ(service.list_languages(), "Deutsch;de;English;EN");
}

TEST_F(Localisation, ListTakesTheUserDirectoryToo) {
    dir.write("user/Polski_PL.lng", lng({}));
    EXPECT_EQ(service.list_languages(), "Polski;PL");
    // Beside the program's files; a code in both folders is listed once, from the program's.
    dir.write("program/Deutsch_de.lng", lng({}));
    dir.write("user/English_EN.lng", lng({}));
    dir.write("user/Deutsch_DE.lng", lng({}));
    // Deutsch_DE and Deutsch_de count as the same code, and the lower-case spelling shows that the
    // program's file won.
    EXPECT_EQ(service.list_languages(), "Deutsch;de;English;EN;Polski;PL");
}

TEST_F(Localisation, LoadingReplacesOnlyTheKeysTheFileNames) {
    dir.write("program/Deutsch_DE.lng",
              lng({"files=Dateien",  // before any header: counts for the first section
                   "[{Additional_collage}]", "Copy=Kopieren", "Unknown=ignored", "no equals sign",
                   "[{No_such_section}]", "Paste=ignored", "[{Vistrel}]", "Scale=Maßstab",
                   "\x01\xff garbage=", "[{Select_directory_dialog}]", "OK=Gut"}));
    // Taken before loading, because the file has a Paste key under an unknown section. If that
    // section did not end the one before it, the key would land in Additional_collage.
    Str paste = service.text(Txt::Additional_collage_Paste);
    service.load_language("de", false);
    EXPECT_EQ(service.text(Txt::Vistrel_files), "Dateien");
    EXPECT_EQ(service.text(Txt::Vistrel_Scale), "Maßstab");
    EXPECT_EQ(service.text(Txt::Additional_collage_Copy), "Kopieren");
    EXPECT_EQ(service.text(Txt::Additional_collage_Paste), paste);
    // OK occurs in two sections, so this key can only be placed by the header above it.
    EXPECT_EQ(service.text(Txt::Select_directory_dialog_OK), "Gut");
    EXPECT_EQ(service.table_lines().count(), 228);
    EXPECT_EQ(service.table_lines().get(0), "[{Vistrel}]");
}

TEST_F(Localisation, MissingOrEmptyLanguageFileChangesNothing) {
    DynAStr before = service.table_lines();
    service.load_language("xx", false);
    dir.write("program/Leer_LE.lng", "");
    service.load_language("LE", false);
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The 8 bytes are the seven written out and the closing zero of the literal.
    dir.write("program/Binary_BI.lng", std::string("\0\xff\xfe\x01[{\x80", 8));
    service.load_language("BI", false);
    EXPECT_EQ(service.table_lines().items(), before.items());
}

TEST_F(Localisation, StartUpLoadsTheStoredLanguage) {
    dir.write("program/Deutsch_DE.lng", lng({"[{Vistrel}]", "files=Dateien"}));
    // The setting has to be stored before start_up, which reads it to choose the language to load.
    C_Config::open_for_write("Quovex6", area::USER, "")->write_string("Language", "DE");
    service.start_up();
    EXPECT_EQ(service.text(Txt::Vistrel_files), "Dateien");
    // The English file is still the built-in table, not the loaded language.
    EXPECT_NE(dir.read("program/English_EN.lng").find("\r\nfiles=files\r\n"), std::string::npos);
}

TEST_F(Localisation, ChangedTableUpdatesTheOtherLanguageFiles) {
    // An English file from an older program: one key less in Vistrel, so the table changed.
    dir.write("program/English_EN.lng", lng({"[{Vistrel}]", "files=files"}));
    // One case per rule of the update: a translated key to keep, a key the table no longer has, a
    // section it no longer has, and sections that are absent and must be added.
    dir.write("program/Russian_RU.lng",
              lng({"[{Vistrel}]", "files=файлы", "Gone_key=удалено", "", "[{Old_section}] // old",
                   "Old=старый", "[{Image_load}]", "CanNotLoadToSave=Нельзя"}));
    std::string untouched = lng({"[{Vistrel}]"});
    dir.write("program/readme.txt", untouched);
    service.set_language_directory(dir.path("program"));
    // Compares the English file with the table, finds them different, and so updates the Russian
    // file in the same directory.
    service.ensure_default_language_file("EN", "English");

    DynAStr table = service.table_lines();
    std::string russian = dir.read("program/Russian_RU.lng");
    ASSERT_TRUE(russian.starts_with(kBom + "[{Vistrel}]\r\n" + table.get(2).text() + "\r\n"))
        << russian;
    EXPECT_NE(russian.find("files=файлы\r\n"), std::string::npos);  // translations stay
    EXPECT_EQ(russian.find("files=files"), std::string::npos);
    EXPECT_EQ(russian.find("Gone_key"), std::string::npos);
    // A section unknown to the table is marked in its header, not removed, and its keys stay. A
    // single unknown key in a known section is dropped instead.
    EXPECT_NE(russian.find("\r\n[{Old_section}] // did not used ? "), std::string::npos);
    EXPECT_NE(russian.find("Old=старый"), std::string::npos);
    EXPECT_NE(russian.find("CanNotLoadToSave=Нельзя\r\n"), std::string::npos);
    EXPECT_NE(russian.find("\r\n[{Print_dialog}]\r\n"), std::string::npos);  // appended whole
    EXPECT_EQ(dir.read("program/readme.txt"), untouched);

    // Every key of the table is now present exactly once in the translation.
    for (const auto& line : table) {
        auto eq = line.view().find('=');
        // Section headers have no equals sign and are skipped.
        if (eq == std::string_view::npos) continue;
        // The line feed in front and the equals sign behind make the search match a whole key, not
        // the tail or the beginning of a longer one.
        std::string key = "\n" + std::string(line.view().substr(0, eq + 1));
        if (key == "\nOK=" || key == "\nCancel=") continue;  // keys shared by two sections
        auto first = russian.find(key);
        EXPECT_NE(first, std::string::npos) << key;
        // When the key is missing, first + 1 wraps round to 0 and this search finds nothing
        // either, so just the check above fails.
        EXPECT_EQ(russian.find(key, first + 1), std::string::npos) << key;
    }
}

TEST_F(Localisation, CurrentEnglishFileLeavesTheOthersAlone) {
    service.set_language_directory(dir.path("program"));
    service.ensure_default_language_file("EN", "English");  // writes the current table
    std::string russian = lng({"[{Vistrel}]", "files=файлы", "Gone_key=x"});
    dir.write("program/Russian_RU.lng", russian);
    // A second service on the same directories plays the next program start. The English file now
    // equals the table, so no update runs and even Gone_key survives.
    Localize_str next_run{dir.path("program"), dir.path("user")};
    next_run.set_language_directory(dir.path("program"));
    next_run.ensure_default_language_file("EN", "English");
    EXPECT_EQ(dir.read("program/Russian_RU.lng"), russian);
}

}  // namespace
}  // namespace quovex
