// The program as the desktop meets it: its command line, several files at once, a second launch
// handing its file to the running window over the session bus, and the installation (menu entry,
// software-centre description, icons, language file) checked with the desktop's own validators.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "e2e/x_session.h"
#include "formats/camera_raw.h"
#include "formats/format_names.h"
#include "formats/heif.h"
#include "formats/jxl.h"
#include "formats/tiff.h"
#include "support/temp_dir.h"

namespace quovex::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A session bus of the test's own, so that the programs it starts find each other and nothing
// of the machine's session.
class Session_bus {
public:
    Session_bus() {
        Run_result daemon = run_program(
            {"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"});
        std::istringstream lines(daemon.output);
        std::string pid;
        if (daemon.status == 0 && std::getline(lines, address_) && std::getline(lines, pid))
            pid_ = std::stoi(pid);
    }
    ~Session_bus() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    bool ok() const { return pid_ > 0 && !address_.empty(); }
    std::map<std::string, std::string> env() const {
        return {{"DBUS_SESSION_BUS_ADDRESS", address_}};
    }

private:
    std::string address_;
    int pid_ = -1;
};

class Desktop_test : public X_suite {
protected:
    static void SetUpTestSuite() {
        X_suite::SetUpTestSuite();
        fs::create_directories(file("x"));
        fs::create_directories(file("y"));
        ASSERT_TRUE(write_picture(file("x/one.png"), 300, 200, 0xE05020));
        ASSERT_TRUE(write_picture(file("x/three.png"), 300, 200, 0x30C040));
        ASSERT_TRUE(write_picture(file("y/two.png"), 300, 200, 0x3060E0));
    }
};

struct Command_case {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // parts of what stdout and stderr must hold
};

TEST_F(Desktop_test, CommandLineAnswersWithoutAWindow) {
    const Command_case cases[] = {
        {{"--help"}, 0, "--new-window", ""},
        {{"-h"}, 0, "Usage: quovex", ""},
        {{"--version"}, 0, "Quovex v", ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"-x", "photo.jpg"}, 2, "", "unknown option '-x'"},
        {{"/no/such/folder/photo.jpg"}, 2, "", "cannot open '/no/such/folder/photo.jpg'"},
        {{file("x/one.png"), "/no/such/photo.jpg"}, 2, "", "cannot open '/no/such/photo.jpg'"},
    };
    for (const auto& c : cases) {
        Program program(x(), c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(program.wait_exit(), c.status);
        EXPECT_NE(program.output().find(c.out), std::string::npos) << program.output();
        EXPECT_NE(program.errors().find(c.err), std::string::npos) << program.errors();
        if (c.err.empty()) {
            EXPECT_EQ(program.errors(), "");
        }
    }
}

TEST_F(Desktop_test, SeveralFilesAreTheListToStepThrough) {
    // The folder of the first holds three.png, which was not given and is not stepped to.
    Program program(x(), {file("x/one.png"), file("y/two.png")});
    Window w = program.wait_window("one.png");
    ASSERT_NE(w, 0u);
    x().focus(w);
    bool stepped = wait_until([&] {
        x().press_key(x().key_code("Down"));
        return wait_until([&] { return !shows(w, "one.png"); }, 300ms);
    });
    ASSERT_TRUE(stepped);
    EXPECT_TRUE(shows(w, "two.png")) << x().title(w);
    EXPECT_EQ(program.quit_by_escape(w), 0);
    EXPECT_EQ(program.errors(), "");
}

TEST_F(Desktop_test, SecondLaunchOpensItsFileInTheRunningWindow) {
    Session_bus bus;
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon on this machine";
    Program first(x(), {file("x/one.png")}, bus.env());
    Window w = first.wait_window("one.png");
    ASSERT_NE(w, 0u);

    Program second(x(), {file("y/two.png")}, bus.env());
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_EQ(second.errors(), "");
    EXPECT_TRUE(wait_until([&] { return shows(w, "two.png"); })) << x().title(w);

    // Asked for, a window of its own; the first keeps its picture.
    Program third(x(), {"--new-window", file("x/three.png")}, bus.env());
    Window w3 = third.wait_window("three.png");
    EXPECT_NE(w3, 0u);
    EXPECT_NE(w3, w);
    EXPECT_TRUE(shows(w, "two.png")) << x().title(w);

    EXPECT_EQ(third.quit_by_escape(w3), 0);
    EXPECT_EQ(first.quit_by_escape(w), 0);
    EXPECT_EQ(first.errors(), "");
}

TEST_F(Desktop_test, AWindowDestroyedFromOutsideEndsTheProgramAndTheNextLaunchShowsItsOwn) {
    Session_bus bus;
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon on this machine";
    Program first(x(), {file("x/one.png")}, bus.env());
    Window w = first.wait_window("one.png");
    ASSERT_NE(w, 0u);
    // Another client destroys the window, as "xdotool windowclose" does.
    x().destroy_window(w);
    EXPECT_EQ(first.wait_exit(), 0);
    EXPECT_EQ(first.errors(), "");

    // Nothing is left to take the files: the next launch opens them in a window of its own.
    Program second(x(), {file("y/two.png")}, bus.env());
    Window w2 = second.wait_window("two.png");
    ASSERT_NE(w2, 0u) << second.errors();
    EXPECT_EQ(second.quit_by_escape(w2), 0);
    EXPECT_EQ(second.errors(), "");
}

// The PNG's own width and height (IHDR), or 0 × 0.
std::pair<int, int> png_size(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (!in || std::string(reinterpret_cast<char*>(head) + 12, 4) != "IHDR") return {0, 0};
    auto be32 = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    return {be32(16), be32(20)};
}

// The MIME types that shared-mime-info gives the extensions the program opens.
std::set<std::string> mime_types_of_loadable_extensions() {
    // Listed in folders but not decoded by this build: no desktop should send these files to us.
    std::set<std::string> undecoded;
    if (!C_Tiff::available()) undecoded.insert({"TIF", "TIFF"});
    if (!C_Heif::available()) undecoded.insert({"HEIC", "HEIF", "HIF", "AVIF", "AVIFS"});
    if (!C_Jxl::available()) undecoded.insert("JXL");
    if (!C_Camera_raw::available())
        undecoded.insert({"CR2", "CR3", "NEF", "ARW", "DNG", "ORF", "RW2", "RAF"});
    std::set<std::string> types;
    std::ifstream globs("/usr/share/mime/globs2");
    for (std::string line; std::getline(globs, line);) {
        // weight:type:*.ext
        auto first = line.find(':'), second = line.find(':', first + 1);
        if (line.starts_with("#") || second == std::string::npos) continue;
        std::string pattern = line.substr(second + 1);
        if (!pattern.starts_with("*.") || pattern.find_first_of("*?[:", 2) != std::string::npos)
            continue;
        std::string ext = pattern.substr(2);
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (can_load_format(Str(ext)) && !undecoded.count(ext))
            types.insert(line.substr(first + 1, second - first - 1));
    }
    return types;
}

TEST_F(Desktop_test, InstallsAValidMenuEntryDescriptionIconsAndLanguageFile) {
    test_support::Temp_dir stage;
    Run_result install = run_program({"cmake", "--install", QUOVEX_BUILD_DIR, "--prefix", "/usr"},
                                     {"DESTDIR=" + stage.path()});
    ASSERT_EQ(install.status, 0) << install.output;
    const fs::path usr = fs::path(stage.path("usr"));
    const fs::path desktop = usr / "share/applications/org.quovex.Quovex.desktop";
    const fs::path metainfo = usr / "share/metainfo/org.quovex.Quovex.metainfo.xml";
    EXPECT_TRUE(fs::exists(usr / "share/quovex/English_EN.lng"));
    EXPECT_TRUE(fs::exists(usr / "share/icons/hicolor/scalable/apps/org.quovex.Quovex.svg"));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(png_size(usr / "share/icons/hicolor" / dir / "apps/org.quovex.Quovex.png"),
                  std::make_pair(size, size))
            << dir;
    }

    Run_result entry_check = run_program({"desktop-file-validate", desktop.string()});
    EXPECT_EQ(entry_check.status, 0) << entry_check.output;
    EXPECT_EQ(entry_check.output, "");
    Run_result meta_check =
        run_program({"appstreamcli", "validate", "--no-net", metainfo.string()});
    EXPECT_EQ(meta_check.status, 0) << meta_check.output;

    // The entry offers the program for exactly the file types it reads.
    std::ifstream entry(desktop);
    std::set<std::string> listed;
    for (std::string line; std::getline(entry, line);) {
        if (!line.starts_with("MimeType=")) continue;
        std::istringstream types(line.substr(9));
        for (std::string type; std::getline(types, type, ';');)
            if (!type.empty()) listed.insert(type);
    }
    EXPECT_EQ(listed, mime_types_of_loadable_extensions());

    // The installed program runs from its place.
    Run_result version = run_program({(usr / "bin/quovex").string(), "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("Quovex v", 0), 0u) << version.output;
}

}  // namespace
}  // namespace quovex::e2e
