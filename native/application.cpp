#include "native/application.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QMetaEnum>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string_view>

// The resources of a static library are registered by hand, outside any namespace.
static void register_icons() {
    Q_INIT_RESOURCE(icons);
}

namespace quovex::native {

namespace {

// With QUOVEX_TRACE_STALLS=1 every event the main thread takes longer than a frame (16 ms) to
// handle is named on stderr with its kind and receiver, so that the next stall is found by
// running the program rather than by reading it. Only the outermost event is timed: one that a
// nested loop (a modal dialog) handles inside another is part of its time.
class Traced_application : public QApplication {
public:
    Traced_application(int& argc, char** argv) : QApplication(argc, argv) {
        const char* flag = std::getenv("QUOVEX_TRACE_STALLS");
        tracing_ = flag && *flag && std::string_view(flag) != "0";
    }

    bool notify(QObject* receiver, QEvent* event) override {
        if (!tracing_ || depth_ > 0) return QApplication::notify(receiver, event);
        ++depth_;
        int type = event->type();
        QString what = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : "";
        if (receiver && !receiver->objectName().isEmpty()) what += "/" + receiver->objectName();
        auto start = std::chrono::steady_clock::now();
        bool handled = QApplication::notify(receiver, event);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        --depth_;
        if (ms > 16) {
            const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
            double at = std::chrono::duration<double, std::milli>(start - started_).count();
            std::fprintf(
                stderr,
                "quovex: main thread stalled %.1f ms on %s (%d) for %s, %.0f ms after start\n", ms,
                name ? name : "event", type, what.toUtf8().constData(), at);
        }
        return handled;
    }

private:
    bool tracing_ = false;
    int depth_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace

void create_application(int& argc, char** argv) {
    if (QApplication::instance()) return;
#ifdef __GLIBC__
    // Decoded pictures are made on the decoding workers and freed on the main thread. glibc
    // raises its mmap threshold each time such a block is freed, after which blocks of a
    // picture's size come from the workers' heaps and their memory is not given back when
    // the picture goes: a folder scrolled by kept growing. A fixed threshold maps every large
    // block on its own and returns it to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    new Traced_application(argc, argv);  // lives until the process ends
    QApplication::setQuitOnLastWindowClosed(true);
    // Every window, and the task bar, show the program's icon.
    register_icons();
    QApplication::setWindowIcon(QIcon(":/quovex/quovex.svg"));
    // Ties the windows to the installed menu entry (Wayland's app id, the task bar's grouping).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quovex.Quovex"));
}

bool application_exists() {
    return QApplication::instance() != nullptr;
}

int run_application() {
    return application_exists() ? QApplication::exec() : 0;
}

void quit_application() {
    if (application_exists()) QApplication::quit();
}

namespace {

// A signal handler may only do async-signal-safe work: it writes one byte into a pipe whose
// other end the event loop watches.
int signal_pipe[2] = {-1, -1};
bool terminating = false;

void on_termination_signal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

}  // namespace

void quit_on_termination_signals() {
    if (!application_exists() || signal_pipe[0] >= 0) return;
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier =
        new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        while (::read(signal_pipe[0], &byte, 1) > 0) {
        }
        terminating = true;
        quit_application();
    });
    struct sigaction action = {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool shutting_down() {
    return terminating;
}

void process_pending_events() {
    if (application_exists()) QApplication::processEvents();
}

}  // namespace quovex::native
