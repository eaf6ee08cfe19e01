/*
 * Moves text, lists of files and pictures between the program's own types and Qt's clipboard. The
 * functions that touch the clipboard first ask clipboard() for it, and do nothing or return an
 * empty result when there is no GUI application. A list of files is made absolute once and then
 * offered in several formats built from those same names, so that each file manager finds one it
 * reads.
 */
#include "native/clipboard.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "native/image_io.h"
#include "native/qt_bridge.h"
#include "runtime/str.h"

namespace quovex::native {

namespace {

// The instance may be null or a plain core application; the cast gives null for both, so Qt's
// clipboard is only asked for when a GUI application exists.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Names starting with "/" pass unchanged; relative ones are joined to the current directory and
// normalised. In /home/a, "../b.png" becomes "/home/b.png".
DynAStr absolute_names(const DynAStr& names) {
    DynAStr out;
    for (const Str& name : names) {
        if (name.starts_with("/")) {
            out.add(name);
            continue;
        }
        // With an error code, absolute() reports a failure here instead of throwing.
        std::error_code ignored;
        auto full = std::filesystem::absolute(std::filesystem::path(name.text()), ignored);
        out.add(Str(full.lexically_normal().string()));
    }
    return out;
}

}  // namespace

std::string file_uri(std::string_view absolute_path) {
    return "file://" + percent_encoded(absolute_path, "-._~/");
}

std::string uri_list_payload(const DynAStr& absolute_names) {
    std::string out;
    for (const Str& name : absolute_names) out += file_uri(name.view()) + "\r\n";
    return out;
}

std::string gnome_copied_files_payload(const DynAStr& absolute_names, file_drop_op op) {
    std::string out = op == file_drop_op::MOVE ? "cut" : "copy";
    for (const Str& name : absolute_names) out += "\n" + file_uri(name.view());
    return out;
}

void clipboard_set_text(const Str& text) {
    QClipboard* board = clipboard();
    if (!board) return;
    if (text.empty()) {
        board->clear();
    } else {
        board->setText(to_qt(text));
    }
}

Str clipboard_text() {
    QClipboard* board = clipboard();
    return board ? from_qt(board->text()) : Str();
}

void clipboard_set_files(const DynAStr& names, file_drop_op op) {
    QClipboard* board = clipboard();
    if (!board) return;
    if (names.empty()) {
        board->clear();
        return;
    }
    DynAStr full = absolute_names(names);
    std::string plain;
    for (const Str& name : full) plain += (plain.empty() ? "" : "\n") + name.text();

    auto* data = new QMimeData;  // the clipboard takes it over
    data->setData(QStringLiteral("text/uri-list"), bytes(uri_list_payload(full)));
    data->setData(QStringLiteral("x-special/gnome-copied-files"),
                  bytes(gnome_copied_files_payload(full, op)));
    // Dolphin tells cut from copy by this mark rather than by GNOME's list.
    if (op == file_drop_op::MOVE)
        data->setData(QStringLiteral("application/x-kde-cutselection"), QByteArray("1"));
    data->setText(QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size())));
    board->setMimeData(data);
}

DynAStr clipboard_files() {
    DynAStr out;
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data || !data->hasUrls()) return out;
    // URLs that are not local files, such as web links, are skipped.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) out.add(from_qt(url.toLocalFile()));
    return out;
}

bool clipboard_image(std::vector<uint8_t>& bgra, int64_t& width, int64_t& height,
                     int64_t max_pixels) {
    // Cleared first, so that the early returns leave no stale picture with the caller.
    bgra.clear();
    width = height = 0;
    QClipboard* board = clipboard();
    if (!board) return false;
    QImage image = board->image();
    // Dividing keeps width × height from overflowing, and the height is checked before it divides.
    // With max_pixels 1000000 and height 1000, a width of 1001 is refused.
    if (image.isNull() || image.height() <= 0 || image.width() > max_pixels / image.height())
        return false;
    return bgra_pixels(image, bgra, width, height);
}

void clipboard_set_image(const uint8_t* bgra, int64_t width, int64_t height, int64_t stride) {
    QClipboard* board = clipboard();
    // Qt's image sizes are ints, hence the upper limits; a stride below width × 4 would make the
    // rows overlap.
    if (!board || !bgra || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX ||
        stride < width * 4)
        return;
    // A view over the caller's rows; the clipboard keeps a copy of its own.
    board->setImage(bgra_view(bgra, width, height, stride).copy());
}

}  // namespace quovex::native
