#include "native/single_instance.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include "native/qt_bridge.h"
#include "native/window.h"

namespace quovex::native {

namespace {

const QString kService = QStringLiteral("org.quovex.Quovex");
const QString kPath = QStringLiteral("/org/quovex/Quovex");
const QString kInterface = QStringLiteral("org.freedesktop.Application");
// A running program that does not answer within this is taken as gone: the new launch then
// opens its own window rather than hang.
constexpr int kCallTimeoutMs = 3000;

const char* const kIntrospection =
    "<interface name=\"org.freedesktop.Application\">"
    "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" "
    "direction=\"in\"/></method>"
    "<method name=\"Open\"><arg type=\"as\" name=\"uris\" direction=\"in\"/>"
    "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
    "<method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
    "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
    "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
    "</interface>";

// Answers the interface's calls for one window: Open hands it the files as a drop would, and
// both Open and Activate bring it to the front. The caller has its answer first, so that a
// launch never waits for the files to open.
class Application_object final : public QDBusVirtualObject {
public:
    explicit Application_object(int64_t window) : window_(window) {}

    QString introspect(const QString&) const override {
        return QString::fromLatin1(kIntrospection);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kInterface)
            return false;
        const QString member = message.member();
        DynAStr paths;
        if (member == QLatin1String("Open") && !message.arguments().isEmpty()) {
            for (const QString& uri : message.arguments().at(0).toStringList()) {
                QUrl url(uri);
                // Files only: a URL of any other scheme is not ours to fetch.
                if (url.isLocalFile()) paths.add(from_qt(url.toLocalFile()));
            }
        } else if (member != QLatin1String("Activate") &&
                   member != QLatin1String("ActivateAction")) {
            return false;
        }
        // A window that is gone or closing takes nothing: the caller opens a window of its own
        // rather than hand its files to one nobody sees.
        if (!window_visible(window_) || window_closing(window_)) {
            connection.send(message.createErrorReply(QDBusError::Failed,
                                                     QStringLiteral("The window has closed.")));
            return true;
        }
        connection.send(message.createReply());
        if (member == QLatin1String("ActivateAction")) return true;
        open_files_in_window(window_, paths);
        raise_window(window_);
        return true;
    }

private:
    int64_t window_;
};

}  // namespace

bool hand_over_to_running_instance(const DynAStr& paths) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QStringList uris;
    for (const Str& path : paths) {
        QString absolute =
            QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(path.text())));
        uris << QString::fromLatin1(QUrl::fromLocalFile(absolute).toEncoded());
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Open"));
    call << uris << QVariantMap();
    QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool serve_as_running_instance(int64_t window) {
    static bool served = false;
    if (served) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    auto* object = new Application_object(window);
    // The object is in place before the name, so a caller that sees the name finds the object.
    if (!bus.registerVirtualObject(kPath, object) || !bus.registerService(kService)) {
        bus.unregisterObject(kPath);
        delete object;
        return false;
    }
    served = true;  // the object lives as long as the program
    return true;
}

}  // namespace quovex::native
