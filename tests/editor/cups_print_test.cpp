// Printing through a real printer queue: a CUPS scheduler of the test's own (its own
// configuration and socket, so the machine's printers are left alone) with a cups-pdf queue,
// which turns every job into a PDF file in the user's ~/PDF. Where cupsd or cups-pdf is missing
// or the scheduler cannot run here, the test says why and is skipped.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "editor/pdf_pages.h"
#include "editor/report_print_pages.h"
#include "framework/printer.h"
#include "native/printers.h"
#include "support/temp_dir.h"

// POSIX leaves this declaration to the program. It is passed on to cupsd, so the scheduler
// inherits the test's environment.
extern char** environ;

namespace quovex {
namespace {

using namespace std::chrono_literals;
using test_support::have_tool;
using test_support::run;
using test_support::Temp_dir;

// Goes unquoted into shell commands, so it must stay a single plain word.
constexpr const char* kQueue = "QuovexTestPDF";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// SetUp starts the scheduler and adds the queue; when a step fails it records the reason and
// returns, and the test body checks that reason before anything else. TearDown runs in either case
// and stops whatever was started.
class Cups_print : public ::testing::Test {
protected:
    // Holds the scheduler's socket, spool and logs, so it must outlive the process; TearDown waits
    // for cupsd before the fixture's members are destroyed.
    Temp_dir dir;
    // 0 means not started. TearDown must not pass that to kill, which would signal the test's
    // whole process group.
    pid_t cupsd = 0;
    std::string socket;
    std::string skip_reason;

    void SetUp() override {
        // The second check is for a PATH without /usr/sbin, as ordinary users often have.
        if (!have_tool("cupsd") && !std::filesystem::exists("/usr/sbin/cupsd"))
            return skip("cupsd is not installed (Debian package cups)");
        if (!have_tool("lpadmin"))
            return skip("lpadmin is not installed (Debian package cups-client)");
        if (!std::filesystem::exists("/usr/lib/cups/backend/cups-pdf") ||
            !std::filesystem::exists(kPpd))
            return skip("cups-pdf is not installed (Debian package printer-driver-cups-pdf)");
        if (::geteuid() != 0)
            return skip("cups-pdf's backend runs only under a scheduler started as root");
        // The filters run as the scheduler's user "lp": they must reach the spool and the PPD.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all &
                                                     ~std::filesystem::perms::others_write &
                                                     ~std::filesystem::perms::group_write);
        for (const char* d : {"etc", "spool", "cache", "state", "log", "run"})
            std::filesystem::create_directories(dir.path(d));
        // A Unix socket path is limited to about 100 bytes, so the temporary folder's own path has
        // to stay short.
        socket = dir.path("run/cups.sock");
        // The socket is the only Listen entry, so no network port is opened and "Allow all"
        // applies just to clients that can reach the socket.
        dir.write("etc/cupsd.conf",
                  "Listen " + socket +
                      "\nLogLevel debug\nWebInterface No\nBrowsing No\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        // CUPS takes these directives from cups-files.conf rather than cupsd.conf, hence the
        // second file, handed over with -s.
        dir.write("etc/cups-files.conf",
                  "ServerRoot " + dir.path("etc") + "\nRequestRoot " + dir.path("spool") +
                      "\nCacheDir " + dir.path("cache") + "\nStateDir " + dir.path("state") +
                      "\nErrorLog " + dir.path("log/error_log") + "\nAccessLog " +
                      dir.path("log/access_log") + "\nPageLog " + dir.path("log/page_log") +
                      "\nSandboxing Relaxed\nUser lp\nGroup lp\n");
        ::setenv("CUPS_SERVER", socket.c_str(), 1);
        // Named strings, because argv keeps bare pointers into them until the process is started.
        std::string conf = dir.path("etc/cupsd.conf"), files = dir.path("etc/cups-files.conf");
        std::string program = have_tool("cupsd") ? "cupsd" : "/usr/sbin/cupsd";
        // -f keeps cupsd in the foreground. Otherwise it would detach, and the pid kept here would
        // no longer be the scheduler's to stop and wait for.
        const char* argv[] = {program.c_str(), "-f",   "-c", conf.c_str(), "-s",
                              files.c_str(),   nullptr};
        // posix_spawnp returns the error number itself, so anything but 0 is a failure.
        if (::posix_spawnp(&cupsd, program.c_str(), nullptr, nullptr, const_cast<char**>(argv),
                           environ) != 0)
            return skip("cupsd could not be started");
        // The scheduler needs a moment to open its socket; waiting is not what is tested.
        bool up = false;
        // Up to 100 tries 100 ms apart, so at least ten seconds before giving up.
        for (int i = 0; i < 100 && !up; ++i) {
            // lpstat finds the scheduler through CUPS_SERVER. Its answer "is not running" does not
            // contain the text searched for.
            up = run("lpstat -r 2>&1").find("is running") != std::string::npos;
            if (!up) std::this_thread::sleep_for(100ms);
        }
        if (!up) return skip("cupsd did not start here: " + last_log_line());
        // After -p, -E enables the queue and lets it accept jobs; before it, -E would ask for
        // encryption. The && chain prints ADDED only when both lpadmin calls succeeded, and -d
        // makes the queue the default that the test expects.
        std::string added = run(std::string("lpadmin -p ") + kQueue + " -E -v cups-pdf:/ -P " +
                                kPpd + " 2>&1 && lpadmin -d " + kQueue + " 2>&1 && echo ADDED");
        if (added.find("ADDED") == std::string::npos)
            return skip("the cups-pdf queue could not be added: " + added);
    }

    // Waiting after the signal reaps the child and makes sure it has stopped using the folder.
    void TearDown() override {
        if (cupsd > 0) {
            ::kill(cupsd, SIGTERM);
            ::waitpid(cupsd, nullptr, 0);
        }
        ::unsetenv("CUPS_SERVER");
    }

    void skip(const std::string& reason) { skip_reason = reason; }

    std::string last_log_line() {
        std::string log = dir.read("log/error_log");
        size_t end = log.find_last_not_of('\n');
        // An empty log, or one of nothing but newlines, has no last line.
        if (end == std::string::npos) return "(no log)";
        size_t start = log.rfind('\n', end);
        return log.substr(start == std::string::npos ? 0 : start + 1, end + 1);
    }

    // The PDF that cups-pdf made of the job titled `title`; "" when none came.
    std::string wait_for_output(const std::string& title) {
        // The home comes from the user database, not from HOME, which may point elsewhere.
        const passwd* user = ::getpwuid(::geteuid());
        std::filesystem::path out = std::filesystem::path(user ? user->pw_dir : "/root") / "PDF";
        // 600 rounds of 100 ms allow the filters and the backend at least a minute.
        for (int i = 0; i < 600; ++i) {
            std::error_code ec;
            // The folder may not exist before the first job; with an error code the loop then has
            // no entries instead of throwing.
            for (const auto& f : std::filesystem::directory_iterator(out, ec)) {
                std::string name = f.path().filename().string();
                // Matches the title as a prefix, since the file name may go on after it. A file
                // still being written is passed over until pdfinfo can read a page count from it.
                if (name.rfind(title, 0) == 0 && name.ends_with(".pdf") &&
                    std::filesystem::file_size(f.path(), ec) > 0 &&
                    run("pdfinfo '" + f.path().string() + "' 2>/dev/null").find("Pages:") !=
                        std::string::npos)
                    return f.path().string();
            }
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    // Two columns by one row make a poster of two sheets, the page count the test expects in the
    // PDF. Options, cards and title are set before prepare_report, and the title is what
    // wait_for_output searches for.
    Ref<C_Report_print_pages> poster(const std::string& title) {
        Ref<C_Report_print_pages> report = C_Report_print_pages::create();
        report->poster.options.columns = 2;
        report->poster.options.rows = 1;
        St_card card;
        card.id = 1;
        card.entry = C_Image::create();
        card.entry->bitmap = C_Bitmap::new_bitmap(32, 40, 40);
        card.entry->bitmap->fill(C_Colors::RED);
        card.bounds = {0, 0, 200, 100};
        report->poster.cards = {card};
        report->title = Str(title);
        report->prepare_report();
        return report;
    }
};

// The order matters: a job goes through first, then the queue is paused and refused in turn, each
// undone before the next, and removed last because nothing can follow that.
TEST_F(Cups_print, PrintsThroughAQueueAndTellsAPausedRefusingOrVanishedQueue) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    std::vector<native::Printer_queue> queues = native::printer_queues();
    ASSERT_FALSE(queues.empty());
    // The private scheduler has just this queue, so it must come first.
    EXPECT_EQ(queues[0].name, kQueue);
    EXPECT_TRUE(queues[0].is_default);
    bool a4 = false;
    // A4 is 210 × 297 mm, which at 72 points to the inch is about 595 × 842.
    for (const native::Printer_paper& p : queues[0].papers)
        a4 = a4 || (std::abs(p.width - 595) < 2 && std::abs(p.height - 842) < 2);
    EXPECT_TRUE(a4) << "the queue offers A4";

    Ref<C_Printer> printer = C_Printer::create();
    EXPECT_EQ(printer->printer_names(), kQueue);
    ASSERT_TRUE(printer->select_printer(0));
    // The process id keeps PDFs left by other runs in the same folder from matching.
    std::string title = "quovex-cups-" + std::to_string(::getpid());
    ASSERT_EQ(printer->print_report(poster(title), 1), print_result::PRINTED);
    std::string pdf = wait_for_output(title);
    ASSERT_FALSE(pdf.empty()) << "no PDF from cups-pdf; scheduler log: " << last_log_line();
    test_support::Pdf_info info = test_support::pdf_info(pdf);
    EXPECT_EQ(info.pages, 2) << info.text;
    EXPECT_NEAR(info.width, 595, 2) << info.text;
    EXPECT_NEAR(info.height, 842, 2) << info.text;
    // The PDF lies in the user's home, outside the temporary folder, so it has to be removed here.
    std::filesystem::remove(pdf);

    // Paused: nothing is sent, and the reason is told.
    run(std::string("cupsdisable ") + kQueue);
    EXPECT_EQ(native::queue_state(Str(kQueue)), native::Queue_state::STOPPED);
    EXPECT_EQ(printer->print_report(poster(title + "-paused"), 1), print_result::PRINTER_PAUSED);
    run(std::string("cupsenable ") + kQueue);
    // Refusing jobs (a queue being drained): the same.
    run(std::string("cupsreject ") + kQueue);
    EXPECT_EQ(native::queue_state(Str(kQueue)), native::Queue_state::REFUSING);
    EXPECT_EQ(printer->print_report(poster(title + "-refused"), 1), print_result::PRINTER_PAUSED);
    run(std::string("cupsaccept ") + kQueue);
    // Confirms that both changes were undone, so MISSING below can come only from the removal.
    EXPECT_EQ(native::queue_state(Str(kQueue)), native::Queue_state::READY);

    // Removed since it was chosen.
    run(std::string("lpadmin -x ") + kQueue);
    EXPECT_EQ(native::queue_state(Str(kQueue)), native::Queue_state::MISSING);
    // The printer still holds the queue selected at the start, so the removal shows up only when
    // it prints.
    EXPECT_EQ(printer->print_report(poster(title + "-gone"), 1), print_result::PRINTER_GONE);
}

}  // namespace
}  // namespace quovex
