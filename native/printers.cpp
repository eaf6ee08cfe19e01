#include "native/printers.h"

#include <dlfcn.h>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>
#include <string_view>

#include "native/handle_table.h"
#include "native/painter.h"
#include "native/painter_device.h"
#include "native/qt_bridge.h"
#include "runtime/pixel_density.h"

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

Printer_queue queue_of(const QPrinterInfo& info, bool is_default) {
    Printer_queue q;
    q.name = from_qt(info.printerName());
    q.is_default = is_default;
    for (const QPageSize& size : info.supportedPageSizes()) {
        QSizeF points = size.definitionSize().isEmpty() ? QSizeF() : size.size(QPageSize::Point);
        q.papers.push_back({from_qt(size.name()), points.width(), points.height()});
    }
    return q;
}

// Whether the service takes jobs for the queue now, asked of libcups itself: Qt tells a paused
// queue but not one that refuses jobs, and hands a job to such a queue without a word. libcups
// is already loaded with Qt's print support; its destination records are a stable C ABI.
struct Cups_option {
    char* name;
    char* value;
};
struct Cups_dest {
    char* name;
    char* instance;
    int is_default;
    int num_options;
    Cups_option* options;
};

bool refuses_jobs(const Str& queue) {
    static void* cups = [] {
        void* lib = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
        return lib ? lib : dlopen("libcups.so.2", RTLD_LAZY);
    }();
    if (!cups) return false;
    using Get_dests = int (*)(Cups_dest**);
    using Free_dests = void (*)(int, Cups_dest*);
    auto get_dests = reinterpret_cast<Get_dests>(dlsym(cups, "cupsGetDests"));
    auto free_dests = reinterpret_cast<Free_dests>(dlsym(cups, "cupsFreeDests"));
    if (!get_dests || !free_dests) return false;
    Cups_dest* dests = nullptr;
    int count = get_dests(&dests);
    bool refuses = false;
    for (int i = 0; i < count; ++i) {
        if (!dests[i].name || queue.text() != dests[i].name || dests[i].instance) continue;
        for (int k = 0; k < dests[i].num_options; ++k) {
            const Cups_option& o = dests[i].options[k];
            if (o.name && o.value && std::string_view(o.name) == "printer-is-accepting-jobs")
                refuses = std::string_view(o.value) == "false";
        }
    }
    free_dests(count, dests);
    return refuses;
}

}  // namespace

std::vector<Printer_queue> printer_queues() {
    std::vector<Printer_queue> queues;
    QString default_name = QPrinterInfo::defaultPrinterName();
    if (!default_name.isEmpty()) {
        QPrinterInfo info = QPrinterInfo::printerInfo(default_name);
        if (!info.isNull()) queues.push_back(queue_of(info, true));
    }
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        if (name == default_name) continue;
        QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (!info.isNull()) queues.push_back(queue_of(info, false));
    }
    return queues;
}

Queue_state queue_state(const Str& name) {
    QPrinterInfo info = QPrinterInfo::printerInfo(to_qt(name));
    if (name.empty() || info.isNull()) return Queue_state::MISSING;
    // CUPS reports a stopped (paused) queue as an error state.
    if (info.state() == QPrinter::Error || info.state() == QPrinter::Aborted)
        return Queue_state::STOPPED;
    return refuses_jobs(name) ? Queue_state::REFUSING : Queue_state::READY;
}

int64_t begin_document(const Document_setup& setup) {
    if (!(setup.width > 0) || !(setup.height > 0)) return 0;
    auto doc = std::make_unique<Document>();
    QPrinter& printer = doc->printer;
    if (setup.queue.empty()) {
        if (setup.pdf_path.empty() || !(setup.resolution > 0)) return 0;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(to_qt(setup.pdf_path));
        printer.setResolution(static_cast<int>(setup.resolution));
    } else {
        if (queue_state(setup.queue) == Queue_state::MISSING) return 0;
        printer.setPrinterName(to_qt(setup.queue));
        if (!printer.isValid()) return 0;
    }
    printer.setDocName(to_qt(setup.title));
    // The service makes the copies, so every page is painted once.
    printer.setCopyCount(
        static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(setup.copies, 999))));
    // The page is the sheet itself: the layout keeps its own margins.
    printer.setFullPage(true);
    bool landscape = setup.width > setup.height;
    double w = landscape ? setup.height : setup.width, h = landscape ? setup.width : setup.height;
    printer.setPageLayout(QPageLayout(
        // In millimetres: Qt keeps a size in points only to the whole point.
        // A printer gets its own paper of about that size (A4, not a custom A4).
        QPageSize(QSizeF(St_pixel_density::millimetres(w), St_pixel_density::millimetres(h)),
                  QPageSize::Millimeter, QString(),
                  setup.queue.empty() ? QPageSize::ExactMatch : QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    doc->painter = painter_for_device(&printer);
    if (doc->painter == 0) return 0;
    return documents().add(doc.release());
}

int64_t begin_pdf_document(const Str& path, const Str& title, double width, double height,
                           double resolution) {
    Document_setup setup;
    setup.pdf_path = path;
    setup.title = title;
    setup.width = width;
    setup.height = height;
    setup.resolution = resolution;
    return begin_document(setup);
}

double document_resolution(int64_t document) {
    Document* doc = documents().get(document);
    return doc ? doc->printer.resolution() : 0;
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
    // Ending the painter writes the file or hands the job to the service; a full disk or a
    // refused job shows as a printer in its error state.
    end_painter(doc->painter);
    bool sent = doc->printer.printerState() != QPrinter::Error;
    delete doc;
    return sent;
}

}  // namespace quovex::native
