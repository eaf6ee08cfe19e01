#include "native/single_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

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

Handed_over& inbox() {
    static Handed_over waiting;
    return waiting;
}

// Answers the interface's calls by queueing what they ask for; the main window collects it.
class Application_object final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override {
        return QString::fromLatin1(kIntrospection);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kInterface)
            return false;
        const QString member = message.member();
        if (member == QLatin1String("Open") && !message.arguments().isEmpty()) {
            for (const QString& uri : message.arguments().at(0).toStringList()) {
                QUrl url(uri);
                // Files only: a URL of any other scheme is not ours to fetch.
                if (url.isLocalFile()) inbox().paths.add(Str(url.toLocalFile().toStdString()));
            }
            inbox().activate = true;
        } else if (member == QLatin1String("Activate")) {
            inbox().activate = true;
        } else if (member != QLatin1String("ActivateAction")) {
            return false;
        }
        connection.send(message.createReply());
        return true;
    }
};

}  // namespace

bool hand_over_to_running_instance(const DynAStr& paths) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(kService).value()) return false;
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

namespace {
Application_object* served = nullptr;  // lives as long as the program once registered
}  // namespace

bool serving_as_running_instance() {
    return served != nullptr;
}

bool serve_as_running_instance() {
    if (served) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    auto* candidate = new Application_object;
    // The object is in place before the name, so a caller that sees the name finds the object.
    if (!bus.registerVirtualObject(kPath, candidate) || !bus.registerService(kService)) {
        bus.unregisterObject(kPath);
        delete candidate;
        return false;
    }
    served = candidate;
    return true;
}

Handed_over take_handed_over() {
    Handed_over taken = std::move(inbox());
    inbox() = Handed_over{};
    return taken;
}

}  // namespace quovex::native
