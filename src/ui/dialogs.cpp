/*
 * Shows the Qt file dialogs and message boxes behind dialogs(), and remembers a folder for each
 * kind of file. A FileDialogPlace puts its key into the string held by current_place();
 * run_file_dialog, which the file methods of QtDialogs share, starts in the folder saved under
 * that key and saves the folder of the first file chosen. The place must therefore live from
 * before the dialog opens until it has returned. The key and the replacement pointer are shared by
 * the whole program and have no lock, so they belong to the UI thread.
 */
#include "ui/dialogs.h"

#include "ui/settings.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <utility>

namespace orvenil {
namespace {

// Gives Qt's form, such as "CSV файл (*.csv)", in the order of the filters: run_file_dialog finds
// the chosen filter again by its position in this list.
QStringList name_filters(const QList<FileFilter>& filters) {
    QStringList names;
    for (const FileFilter& filter : filters) {
        names << filter.label + " (" + filter.pattern + ")";
    }
    return names;
}

// The extension a filter's pattern names ("*.csv" gives "csv"); empty for a pattern such as "*" or "*.*".
QString pattern_extension(const QString& pattern) {
    // Only the first of several patterns counts: "*.jpg *.jpeg" gives "jpg".
    const QString first = pattern.section(u' ', 0, 0);
    if (!first.startsWith(QStringLiteral("*."))) {
        return {};
    }
    // What follows "*." may still hold a wildcard, as the "*" left of "*.*", and that cannot serve
    // as a suffix.
    const QString extension = first.mid(2);
    return extension.contains(u'*') || extension.contains(u'?') ? QString() : extension;
}

QString& current_place() {
    static QString key;
    return key;
}

QString folder_key(const QString& place) {
    return QStringLiteral("folders/") + place;
}

// The folder remembered for the current place when it still exists; empty otherwise.
QString remembered_folder() {
    if (current_place().isEmpty()) {
        return {};
    }
    const QString folder = open_settings()->value(folder_key(current_place())).toString();
    // A folder deleted since the last run counts as none, and the dialog then starts where Qt
    // starts it.
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

// Reached only after a dialog was accepted, so cancelling leaves the remembered folder as it was.
void remember_folder(const QStringList& chosen) {
    if (current_place().isEmpty() || chosen.isEmpty()) {
        return;
    }
    open_settings()->setValue(folder_key(current_place()), QFileInfo(chosen.first()).absolutePath());
}

// Dialog objects rather than the static helpers, so that the default suffix is applied by the dialog itself.
QStringList run_file_dialog(QWidget* parent, const QList<FileFilter>& filters, QFileDialog::FileMode mode,
                            QFileDialog::AcceptMode accept, const QString& default_extension = {},
                            const QString& suggested_name = {}) {
    QFileDialog dialog(parent);
    if (const QString folder = remembered_folder(); !folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    // Comes after setDirectory, so that the bare name is offered in the remembered folder.
    if (!suggested_name.isEmpty()) {
        dialog.selectFile(suggested_name);
    }
    dialog.setNameFilters(name_filters(filters));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (!default_extension.isEmpty()) {
        // Both ".csv" and "csv" are accepted and give "csv".
        const QString fallback =
            default_extension.startsWith('.') ? default_extension.mid(1) : default_extension;
        // This suffix holds until filterSelected reports a filter; the open dialogs pass no
        // default extension and skip the whole block.
        dialog.setDefaultSuffix(fallback);
        // A name typed without an extension takes the extension of the filter the user chose ("track" with
        // "CSV файл" is track.csv), the default extension where the filter names none.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, filters, names = name_filters(filters), fallback](const QString& chosen) {
                             // The signal carries the filter's full text, label and pattern, hence
                             // the search among the built names. An unknown text gives -1, which
                             // must not reach filters[index] and falls back to the default
                             // extension.
                             const qsizetype index = names.indexOf(chosen);
                             const QString extension =
                                 index < 0 ? QString() : pattern_extension(filters[index].pattern);
                             dialog.setDefaultSuffix(extension.isEmpty() ? fallback : extension);
                         });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = dialog.selectedFiles();
    remember_folder(chosen);
    return chosen;
}

class QtDialogs final : public Dialogs {
public:
    QString open_file(QWidget* parent, const QList<FileFilter>& filters) override {
        // value(0) of the empty list a cancelled dialog gives is an empty string, which is how the
        // methods returning one path report cancelling.
        return run_file_dialog(parent, filters, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
    }
    QStringList open_files(QWidget* parent, const QList<FileFilter>& filters) override {
        return run_file_dialog(parent, filters, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
    }
    QString save_file(QWidget* parent, const QList<FileFilter>& filters,
                      const QString& default_extension) override {
        // AnyFile lets the user type the name of a file that does not exist yet.
        return run_file_dialog(parent, filters, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                               default_extension)
            .value(0);
    }
    QString save_file_named(QWidget* parent, const QList<FileFilter>& filters,
                            const QString& default_extension, const QString& suggested_name) override {
        return run_file_dialog(parent, filters, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                               default_extension, suggested_name)
            .value(0);
    }

    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }

    int exec(QDialog& dialog) override { return dialog.exec(); }
};

// Null means that the Qt dialogs are in use. The object is not owned, so it must stay alive until
// set_dialogs is called again.
Dialogs* replacement_dialogs = nullptr;

} // namespace

// The outer key is kept in previous_ while the new one takes its place, so places nest:
// "downloads" opened inside "sonar_files" gives way to "sonar_files" again when it ends. This
// needs them destroyed in the reverse order of their creation, as local variables are.
FileDialogPlace::FileDialogPlace(QString key) : previous_(std::exchange(current_place(), std::move(key))) {}

FileDialogPlace::~FileDialogPlace() {
    current_place() = previous_;
}

QString FileDialogPlace::current() {
    return current_place();
}

Dialogs& dialogs() {
    // Built at the first call and kept to the end of the program, so the reference stays valid; a
    // caller that stores it would miss a later set_dialogs.
    static QtDialogs qt_dialogs;
    return replacement_dialogs != nullptr ? *replacement_dialogs : qt_dialogs;
}

void set_dialogs(Dialogs* replacement) {
    replacement_dialogs = replacement;
}

} // namespace orvenil
