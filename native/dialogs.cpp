/*
 * Shows Qt's modal file and message dialogs for a window given as an integer handle, and hands the
 * answers back as plain values. Both calls block until the user answers.
 */
#include <QFileDialog>
#include <QMessageBox>

#include "native/qt_bridge.h"
#include "native/window.h"
#include "native/window_widgets.h"

namespace quovex::native {

// --- dialogs -------------------------------------------------------------------------------

Str run_file_dialog(int64_t window, bool save, const Str& title, const Str& filter,
                    const Str& initial_directory, const Str& file_name, int64_t* filter_index) {
    // "Name|*.a;*.b|Other|*.c" becomes Qt's "Name (*.a *.b);;Other (*.c)".
    QStringList parts = to_qt(filter).split('|');
    QStringList filters;
    // Takes whole pairs only: a last piece without a partner is dropped, and an empty filter
    // yields no entries.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    QString start = to_qt(initial_directory) + to_qt(file_name);
    QWidget* parent = window_of(window);
    QString selected;
    // The index counts pairs from 0; a null pointer or an index out of range leaves the
    // preselection empty.
    if (filter_index && *filter_index >= 0 && *filter_index < filters.size())
        selected = filters[*filter_index];
    // Choosing an existing file to save over raises no question here.
    QString chosen =
        save ? QFileDialog::getSaveFileName(parent, to_qt(title), start, filters.join(";;"),
                                            &selected, QFileDialog::DontConfirmOverwrite)
             : QFileDialog::getOpenFileName(parent, to_qt(title), start, filters.join(";;"),
                                            &selected);
    // Cancelling leaves the caller's index alone. In the example above, picking Other stores 1; a
    // filter not in the list stores -1.
    if (filter_index && !chosen.isEmpty()) *filter_index = filters.indexOf(selected);
    return from_qt(chosen);
}

bool platform_message_box(int64_t window, const Str& title, const Str& text, bool question,
                          bool default_yes) {
    QWidget* parent = window_of(window);
    if (question)
        return QMessageBox::question(
                   parent, to_qt(title), to_qt(text), QMessageBox::Yes | QMessageBox::No,
                   default_yes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
    QMessageBox::information(parent, to_qt(title), to_qt(text));
    return true;
}

}  // namespace quovex::native
