#include "native/file_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "runtime/file_path.h"

namespace quovex::native {

namespace {

QString q(const Str& s) {
    return QString::fromStdString(s.text());
}

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

// Nautilus, Dolphin, Nemo, Thunar and others offer the freedesktop FileManager1 interface.
bool show_items(const QString& absolute_file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // No session bus at all (a console, a container) is an ordinary case here.
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(kService).value()) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       kService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolute_file).toString()} << QString();
    return bus.send(call);
}

}  // namespace

File_manager_target file_manager_target(const Str& current_file, const Str& directory) {
    if (current_file.empty()) return {File_path::without_trailing_separator(directory), Str()};
    return {File_path::without_trailing_separator(File_path::directory_of(current_file)),
            current_file};
}

bool show_in_file_manager(const Str& directory, const Str& file) {
    if (!file.empty() && show_items(QFileInfo(q(file)).absoluteFilePath())) return true;
    if (directory.empty()) return false;
    QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    // Absolute, so that a directory named "-x" cannot read as an option of xdg-open.
    return QProcess::startDetached(opener, {QFileInfo(q(directory)).absoluteFilePath()});
}

}  // namespace quovex::native
