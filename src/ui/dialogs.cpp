#include "ui/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace orvenil {
namespace {

QStringList name_filters(const QList<FileFilter>& filters) {
    QStringList names;
    for (const FileFilter& filter : filters) {
        names << filter.label + " (" + filter.pattern + ")";
    }
    return names;
}

// Dialog objects rather than the static helpers, so that the default suffix is applied by the dialog itself.
QStringList run_file_dialog(QWidget* parent, const QList<FileFilter>& filters, QFileDialog::FileMode mode,
                            QFileDialog::AcceptMode accept, const QString& default_extension = {}) {
    QFileDialog dialog(parent);
    dialog.setNameFilters(name_filters(filters));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (!default_extension.isEmpty()) {
        dialog.setDefaultSuffix(default_extension.startsWith('.') ? default_extension.mid(1)
                                                                  : default_extension);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

class QtDialogs final : public Dialogs {
public:
    QString open_file(QWidget* parent, const QList<FileFilter>& filters) override {
        return run_file_dialog(parent, filters, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
    }
    QStringList open_files(QWidget* parent, const QList<FileFilter>& filters) override {
        return run_file_dialog(parent, filters, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
    }
    QString save_file(QWidget* parent, const QList<FileFilter>& filters,
                      const QString& default_extension) override {
        return run_file_dialog(parent, filters, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                               default_extension)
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

Dialogs* replacement_dialogs = nullptr;

} // namespace

Dialogs& dialogs() {
    static QtDialogs qt_dialogs;
    return replacement_dialogs != nullptr ? *replacement_dialogs : qt_dialogs;
}

void set_dialogs(Dialogs* replacement) {
    replacement_dialogs = replacement;
}

} // namespace orvenil
