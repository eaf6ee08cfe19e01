#include "native/application.h"

#include <QApplication>

namespace quovex::native {

void create_application(int& argc, char** argv) {
    if (QApplication::instance()) return;
    new QApplication(argc, argv);  // lives until the process ends
    QApplication::setQuitOnLastWindowClosed(true);
}

bool application_exists() { return QApplication::instance() != nullptr; }

int run_application() { return application_exists() ? QApplication::exec() : 0; }

void quit_application() {
    if (application_exists()) QApplication::quit();
}

void process_pending_events() {
    if (application_exists()) QApplication::processEvents();
}

}  // namespace quovex::native
