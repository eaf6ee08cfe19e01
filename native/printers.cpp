#include "native/printers.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <memory>

#include "native/handle_table.h"
#include "native/painter.h"
#include "native/painter_device.h"
#include "native/qt_bridge.h"

namespace quovex::native {

namespace {

struct Document {
    QPrinter printer{QPrinter::HighResolution};
    int64_t painter = 0;
};

Handle_table<Document>& documents() {
    static Handle_table<Document> table;
    return table;
}

}  // namespace

int64_t begin_pdf_document(const Str& path, const Str& title, double width, double height,
                           double resolution) {
    if (path.empty() || !(width > 0) || !(height > 0) || !(resolution > 0)) return 0;
    auto doc = std::make_unique<Document>();
    QPrinter& printer = doc->printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(to_qt(path));
    printer.setDocName(to_qt(title));
    printer.setResolution(static_cast<int>(resolution));
    // The page is the sheet itself: the layout keeps its own margins.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        // In millimetres: Qt keeps a size in points only to the whole point.
        QPageSize(QSizeF(width * 25.4 / 72, height * 25.4 / 72), QPageSize::Millimeter, QString(),
                  QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    doc->painter = painter_for_device(&printer);
    if (doc->painter == 0) return 0;
    return documents().add(doc.release());
}

int64_t document_painter(int64_t document) {
    Document* doc = documents().get(document);
    return doc ? doc->painter : 0;
}

bool new_document_page(int64_t document) {
    Document* doc = documents().get(document);
    return doc && doc->printer.newPage();
}

bool end_document(int64_t document) {
    Document* doc = documents().get(document);
    if (!doc) return false;
    documents().remove(document);
    // Ending the painter writes the file; a full disk shows as a printer that is not ready.
    end_painter(doc->painter);
    bool written = doc->printer.printerState() != QPrinter::Error;
    delete doc;
    return written;
}

}  // namespace quovex::native
