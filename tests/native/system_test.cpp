/*
 * Checks the functions that deal with the operating system: screen, platform name, environment,
 * arguments, starting programs, drives and clipboard. Where the answer can be worked out from
 * text, as for the release file, the mount table and clipboard payloads, tests pass fixed text and
 * expect exact results. Where it depends on the machine, they only check relations that hold on
 * different machines. Program arguments, environment variables and the clipboard are shared state
 * that the tests change, so the argument test puts the old list back.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "native/clipboard.h"
#include "native/system.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace quovex::native {
namespace {

using test_support::Scoped_env;
using test_support::Temp_dir;

// Turns the list into standard strings, so that EXPECT_EQ can compare whole lists and print them
// when they differ.
std::vector<std::string> texts(const DynAStr& list) {
    std::vector<std::string> out;
    for (const Str& s : list) out.push_back(s.text());
    return out;
}

// A started program runs on its own and start_program doesn't wait for it, so its effect has to be
// polled for. Checking once right after the start would be a race.
bool appears_within(const std::string& path, std::chrono::seconds limit) {
    return test_support::wait_until([&] { return std::filesystem::exists(path); }, limit,
                                    std::chrono::milliseconds(20));
}

// ---- units ----------------------------------------------------------------------------------

// The conversions themselves are St_pixel_density's (tests/runtime/pixel_density_test.cpp).
TEST(SystemUnits, TheScreenDensityDrivesTheConversions) {
    // The expected values come from the machine's own density, so no pixel count is written down
    // here. The ASSERTs stop the test when the density is not usable.
    St_pixel_density screen = screen_density();
    ASSERT_GT(screen.ppi, 0);
    ASSERT_GT(screen.ratio, 0);
    for (double points : {0.7499, 10.5, 36.0, -72.0})
        EXPECT_EQ(points_to_pixels(points), screen.whole_part(points)) << points;
    EXPECT_DOUBLE_EQ(pixels_to_points(50), screen.points(50));
}

// Monitors are numbered from 0, and the first work area must lie within its monitor.
TEST(SystemMonitors, RectanglesInPoints) {
    ASSERT_GE(monitor_count(), 1);
    Screen_rect full = monitor_rect(0);
    Screen_rect work = work_area(0);
    EXPECT_GT(full.width, 0);
    EXPECT_GT(full.height, 0);
    EXPECT_GE(work.x, full.x);
    // The sums are of floating-point numbers, so rounding may push the left side past the right by
    // a hair.
    EXPECT_LE(work.x + work.width, full.x + full.width + 1e-9);
    // One index below the range and one just past its end: both must give a rectangle of zeros.
    for (int64_t bad : {int64_t{-1}, monitor_count()}) {
        Screen_rect r = monitor_rect(bad);
        EXPECT_EQ(r.x + r.y + r.width + r.height, 0);
    }
}

// ---- platform -------------------------------------------------------------------------------

TEST(SystemPlatform, OsReleaseName) {
    struct Case {
        const char* text;
        const char* name;
    };
    // PRETTY_NAME wins when present; otherwise NAME is used, followed by VERSION_ID if there is
    // one, as in "Fedora 40". An ID alone gives an empty name. Values may be bare or in either
    // kind of quotes, with escapes resolved, and comments and carriage returns are dropped.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
         "(bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION_ID=40\n", "Fedora 40"},
        {"NAME='Arch Linux'\n", "Arch Linux"},
        {"# comment\r\nPRETTY_NAME=\"Say \\\"hi\\\"\"\r\n", "Say \"hi\""},
        {"ID=debian\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(os_release_name(c.text).text(), c.name) << c.text;
}

// The exact name differs between machines, so the test only looks for "linux" in any letter case
// and for some version.
TEST(SystemPlatform, NameSaysLinuxAndTheVersion) {
    Str name = system_name();
    EXPECT_GE(name.lower().index_of("linux"), 0) << name.text();
    EXPECT_FALSE(os_version().empty());
}

// ---- environment and arguments --------------------------------------------------------------

TEST(SystemEnvironment, ValueIsCutAt1023Characters) {
    {
        // Each override sits in its own block, so that it ends before the next one for the same
        // variable begins.
        Scoped_env env("QUOVEX_TEST_VALUE", std::string(2000, 'x'));
        EXPECT_EQ(environment("QUOVEX_TEST_VALUE").text(), std::string(1023, 'x'));
    }
    {
        // This letter takes two bytes in UTF-8, so the value has 1500 characters in 3000 bytes.
        // The limit counts characters: cutting at 1023 bytes would leave 511 letters and half of
        // another.
        std::string e_acute = "\xC3\xA9";
        std::string long_text;
        for (int i = 0; i < 1500; ++i) long_text += e_acute;
        Scoped_env env("QUOVEX_TEST_VALUE", long_text);
        EXPECT_EQ(environment("QUOVEX_TEST_VALUE").length(), 1023);
    }
    Scoped_env env("QUOVEX_TEST_VALUE", "short");
    EXPECT_EQ(environment("QUOVEX_TEST_VALUE").text(), "short");
    // An unset variable and an empty name both read as an empty string, with no way to tell them
    // from a variable set to nothing.
    EXPECT_EQ(environment("QUOVEX_TEST_SURELY_UNSET").text(), "");
    EXPECT_EQ(environment("").text(), "");
}

TEST(SystemEnvironment, TempDirectory) {
    struct Case {
        const char *temp, *tmp, *tmpdir, *linux_tmpdir, *expected;
    };
    // The variables are tried in the order of the columns, an empty one counts as unset, and /tmp
    // is the last resort. The result ends in exactly one slash: "/b" would become "/b/", while
    // "/a/" stays as it is. TmpDir and TMPDIR are separate variables, because names are
    // case-sensitive on Linux.
    const Case cases[] = {
        {"", "/var/tmp", "", "", "/var/tmp/"},
        {"", "", "", "", "/tmp/"},
        {"/a/", "/b", "/c", "/d", "/a/"},
        {"", "", "/c", "/d", "/c/"},
        {"", "", "", "/d", "/d/"},
    };
    for (const auto& c : cases) {
        Scoped_env temp("Temp", c.temp), tmp("Tmp", c.tmp), tmpdir("TmpDir", c.tmpdir),
            linux_tmpdir("TMPDIR", c.linux_tmpdir);
        EXPECT_EQ(temp_directory().text(), c.expected);
    }
}

TEST(SystemArguments, ProgramQuotesAndReplacement) {
    // The argument list belongs to the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    DynAStr saved;
    for (int64_t i = 0; i < argument_count(); ++i) saved.add(argument(i));

    std::string program = "\"/usr/bin/quovex\"", first = "\"a b.jpg\"";
    // Built like the argv of main: writable strings and a closing null pointer. The pointers refer
    // to the two strings above, which must stay alive and unchanged while argv is in use.
    char* argv[] = {program.data(), first.data(), nullptr};
    set_program_arguments(2, argv);
    EXPECT_EQ(argument_count(), 2);
    EXPECT_EQ(argument(0).text(), "/usr/bin/quovex");
    EXPECT_EQ(argument(1).text(), "\"a b.jpg\"");  // only the program loses its quotes
    // An index past the end or below zero gives an empty string.
    EXPECT_EQ(argument(2).text(), "");
    EXPECT_EQ(argument(-1).text(), "");

    set_arguments({"quovex", "/photos/x.jpg", "/photos/y.jpg"});
    EXPECT_EQ(argument_count(), 3);
    EXPECT_EQ(argument(2).text(), "/photos/y.jpg");

    set_arguments(saved);
}

// ---- programs -------------------------------------------------------------------------------

TEST(SystemPrograms, SplitArguments) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
    };
    // Quotes group text and are then removed, also in the middle of a word: a"b c"d is the one
    // argument "ab cd". An empty pair still makes an argument, and a quote left open runs to the
    // end. Shell characters have no special meaning, so "$(rm" is plain text, and nothing here is
    // run.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b", {"a", "b"}},
        {"  a \t b  ", {"a", "b"}},
        {"\"/my photos/x.jpg\" -v", {"/my photos/x.jpg", "-v"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x", {"", "x"}},
        {"\"open to the end", {"open to the end"}},
        {"$(rm -rf ~) ;|&", {"$(rm", "-rf", "~)", ";|&"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(split_arguments(c.text)), c.args) << c.text;
}

TEST(SystemPrograms, StartProgramSplitsFileFromItsArgument) {
    Temp_dir dir;
    std::string made = dir.path("made by touch");
    // Program and argument arrive in a single string. The quotes must keep the name together:
    // split at its blanks, touch would make three other files and the expected one would never
    // appear.
    int64_t pid = start_program("/usr/bin/touch \"" + made + "\"", "");
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(appears_within(made, std::chrono::seconds(5)));

    std::string second = dir.path("second");
    EXPECT_GT(start_program("touch", Str(second)), 0);  // a bare name is looked up along PATH
    EXPECT_TRUE(appears_within(second, std::chrono::seconds(5)));
}

// A path that exists as a whole is taken as the program before any splitting at blanks.
TEST(SystemPrograms, ExistingPathWithABlankIsNotSplit) {
    Temp_dir dir;
    std::string link = dir.path("tr ue");
    // Without the link the start would fail for an unrelated reason, so the test stops here.
    ASSERT_EQ(::symlink("/bin/true", link.c_str()), 0);
    // Split at the blank, the program would be ".../tr", which does not exist.
    EXPECT_GT(start_program(Str(link), ""), 0);
}

// A program that can't be found is reported to the caller as 0, whether it was given as a path, as
// a bare name or not at all.
TEST(SystemPrograms, NothingToStartGivesZero) {
    EXPECT_EQ(start_program("/nonexistent/quovex-test-program", ""), 0);
    EXPECT_EQ(start_program("quovex-test-no-such-program", ""), 0);
    EXPECT_EQ(start_program("", ""), 0);
}

TEST(SystemPrograms, RunAndCapture) {
    EXPECT_EQ(run_and_capture("/bin/echo", {"hello"}, kCaptureOutput).text(), "hello\n");
    // The arguments reach the program without a shell in between: "a b" stays one argument and
    // $HOME is not expanded.
    EXPECT_EQ(run_and_capture("/bin/echo", {"a b", "$HOME"}, kCaptureOutput).text(), "a b $HOME\n");
    // The flags choose which stream is returned. The complaint from ls goes to standard error, so
    // it shows with kCaptureError and is absent with kCaptureOutput or with no flag.
    EXPECT_FALSE(run_and_capture("/bin/ls", {"/nonexistent"}, kCaptureError).empty());
    EXPECT_EQ(run_and_capture("/bin/ls", {"/nonexistent"}, kCaptureOutput).text(), "");
    EXPECT_EQ(run_and_capture("/bin/ls", {"/nonexistent"}, 0).text(), "");
    EXPECT_EQ(run_and_capture("/nonexistent/program", {}, kCaptureOutput).text(), "");
    // Standard input is empty, so a program reading it ends at once.
    EXPECT_EQ(run_and_capture("/bin/cat", {}, kCaptureOutput).text(), "");
}

// With both flags the text must appear in the order in which the program wrote it, not one stream
// after the other.
TEST(SystemPrograms, RunAndCaptureMergesBothStreams) {
    Temp_dir dir;
    dir.write("marker", "");
    // ls reports the missing name on standard error before it lists the directory.
    std::string both = run_and_capture("/bin/ls", {"/nonexistent", Str(dir.path())},
                                       kCaptureOutput | kCaptureError)
                           .text();
    auto error_at = both.find("nonexistent"), listing_at = both.find("marker");
    // find returns npos, the largest value, for missing text. Without these checks a missing
    // listing would satisfy the comparison below.
    ASSERT_NE(error_at, std::string::npos) << both;
    ASSERT_NE(listing_at, std::string::npos) << both;
    EXPECT_LT(error_at, listing_at);
}

// ---- drive types ----------------------------------------------------------------------------

TEST(SystemDrives, TypesFromTheMountTable) {
    // The number of optional fields before the lone dash varies: none for /mnt/nas, one for /proc,
    // two for /tmp. The file system type and source must therefore be found from the dash, not by
    // a fixed column. A blank in a mount point is written as \040, and the malformed last line
    // must be skipped.
    const char* mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "30 22 0:25 / /tmp rw,nosuid shared:5 master:2 - tmpfs tmpfs rw\n"
        "40 22 0:40 / /mnt/nas rw - nfs4 server:/export rw\n"
        "41 22 0:41 / /home/me/My\\040Photos rw - cifs //srv/photos rw\n"
        "50 22 11:0 / /media/me/DVD ro - iso9660 /dev/sr0 ro\n"
        "51 22 8:17 / /media/me/STICK rw - vfat /dev/sdb1 rw\n"
        "52 22 8:33 / /mnt/usb rw - ext4 /dev/sdc1 rw\n"
        "60 22 8:49 / /mnt/over rw - ext4 /dev/sdd1 rw\n"
        "61 22 0:51 / /mnt/over rw - tmpfs tmpfs rw\n"  // hides the disk mounted before
        "62 22 0:52 / /run/user/1000/sshfs rw - fuse.sshfs me@host: rw\n"
        "broken line\n";
    struct Case {
        const char* path;
        bool removable_device;
        const char* mount_point;
        drive_type type;
    };
    // The deepest mount point holding the path wins, compared by whole folder names, so /tmpfoo
    // belongs to "/" and not to /tmp. When two entries share a mount point the later one counts.
    // The flag tells whether the device itself is removable: it alone turns /mnt/usb from FIXED
    // into REMOVABLE.
    const Case cases[] = {
        {"/home/me/a.jpg", false, "/", drive_type::FIXED},
        {"/", false, "/", drive_type::FIXED},
        {"/tmp", false, "/tmp", drive_type::RAM_DISK},
        {"/tmp/x.jpg", false, "/tmp", drive_type::RAM_DISK},
        {"/tmpfoo/x.jpg", false, "/", drive_type::FIXED},
        {"/mnt/nas/a/b.jpg", false, "/mnt/nas", drive_type::REMOTE},
        {"/home/me/My Photos/a.jpg", false, "/home/me/My Photos", drive_type::REMOTE},
        {"/media/me/DVD/x.jpg", false, "/media/me/DVD", drive_type::CD_DVD},
        {"/media/me/STICK/x.jpg", false, "/media/me/STICK", drive_type::REMOVABLE},
        {"/mnt/usb/x.jpg", true, "/mnt/usb", drive_type::REMOVABLE},
        {"/mnt/usb/x.jpg", false, "/mnt/usb", drive_type::FIXED},
        {"/mnt/over/x.jpg", false, "/mnt/over", drive_type::RAM_DISK},
        {"/run/user/1000/sshfs/x", false, "/run/user/1000/sshfs", drive_type::REMOTE},
    };
    for (const auto& c : cases) {
        Mount_entry mount = mount_holding(mountinfo, c.path);
        EXPECT_EQ(mount.mount_point, c.mount_point) << c.path;
        EXPECT_EQ(drive_type_of_mount(mount, c.removable_device), c.type) << c.path;
    }
    EXPECT_EQ(mount_holding(mountinfo, "/media/me/STICK/x").device, "8:17");
    EXPECT_EQ(mount_holding(mountinfo, "/media/me/STICK/x").source, "/dev/sdb1");
    // With an empty table no mount holds the path, and the type is UNKNOWN, not a guess.
    EXPECT_EQ(drive_type_of_mount(mount_holding("", "/x"), false), drive_type::UNKNOWN);
}

// The kind of the root drive depends on the machine, so the test only requires that it exists and
// is recognised.
TEST(SystemDrives, RealPaths) {
    EXPECT_EQ(drive_type_of("/nonexistent/quovex/x.jpg"), drive_type::NOT_EXIST);
    EXPECT_EQ(drive_type_of(""), drive_type::NOT_EXIST);
    drive_type root = drive_type_of("/");
    EXPECT_NE(root, drive_type::NOT_EXIST);
    EXPECT_NE(root, drive_type::UNKNOWN);
}

// ---- clipboard ------------------------------------------------------------------------------

TEST(SystemClipboard, FileListPayloads) {
    DynAStr names{"/home/me/a.jpg", "/home/me/My Photos/b c.png"};
    // The two formats differ in their line ends: the URI list closes each line with CR LF, the
    // last one included, while the other starts with "copy" or "cut" and puts a bare LF between
    // lines and none at the end.
    EXPECT_EQ(uri_list_payload(names),
              "file:///home/me/a.jpg\r\nfile:///home/me/My%20Photos/b%20c.png\r\n");
    EXPECT_EQ(gnome_copied_files_payload(names, file_drop_op::COPY),
              "copy\nfile:///home/me/a.jpg\nfile:///home/me/My%20Photos/b%20c.png");
    EXPECT_EQ(gnome_copied_files_payload(names, file_drop_op::MOVE),
              "cut\nfile:///home/me/a.jpg\nfile:///home/me/My%20Photos/b%20c.png");
    // Escaping works on bytes, so the accented letter becomes %C3%A9. The percent sign, # and ?
    // must be escaped, or they would be read as part of the URI's syntax; the slashes and ~_-.
    // stay.
    EXPECT_EQ(file_uri("/x/100%#?\xC3\xA9~_-.jpg"), "file:///x/100%25%23%3F%C3%A9~_-.jpg");
}

TEST(SystemClipboard, RoundTripThroughTheClipboard) {
    // Writes a text and reads it back to find out whether a clipboard works here; if not, the rest
    // is skipped.
    clipboard_set_text("hello");
    if (clipboard_text() != "hello") GTEST_SKIP() << "no clipboard on this platform";

    clipboard_set_text("");
    EXPECT_EQ(clipboard_text().text(), "");

    // The blank, the accented letters and the # are escaped on the way in, so they return intact
    // only if reading decodes them again.
    DynAStr names{"/home/me/My Photos/b c.png", "/home/me/\xC3\xA9t\xC3\xA9#1.jpg"};
    clipboard_set_files(names, file_drop_op::MOVE);
    EXPECT_EQ(texts(clipboard_files()), texts(names));
    // Copied files can also be pasted as text: their plain paths, one to a line, with no line
    // break at the end.
    EXPECT_EQ(clipboard_text().text(), names.get(0).text() + "\n" + names.get(1).text());

    clipboard_set_text("plain");
    // Setting text replaces the whole clipboard, so the earlier file list must not linger.
    EXPECT_TRUE(clipboard_files().empty());
}

}  // namespace
}  // namespace quovex::native
