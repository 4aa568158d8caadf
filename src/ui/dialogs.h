#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace orvenil {

// One filter of a file dialog: the label shown and its pattern, as ("GPX файл", "*.gpx").
struct FileFilter {
    QString label;
    QString pattern;
};

// Every file dialog and message box of the program goes through this seam, so tests can answer them.
// The program uses the Qt implementation; tests install a scripted one.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen path, or an empty string when cancelled.
    virtual QString open_file(QWidget* parent, const QList<FileFilter>& filters) = 0;
    // The chosen paths in dialog order, or an empty list when cancelled.
    virtual QStringList open_files(QWidget* parent, const QList<FileFilter>& filters) = 0;
    // The chosen path, the default extension (".csv") added when the typed name has none; empty when
    // cancelled.
    virtual QString save_file(QWidget* parent, const QList<FileFilter>& filters,
                              const QString& default_extension) = 0;

    // The same with a file name offered at first ("ozero.img"); a dialog that cannot offer one asks plainly.
    virtual QString save_file_named(QWidget* parent, const QList<FileFilter>& filters,
                                    const QString& default_extension, const QString& suggested_name) {
        (void)suggested_name;
        return save_file(parent, filters, default_extension);
    }

    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;

    // Runs one of the program's own modal dialogs (already built, with its parent) until it closes, and
    // gives its result: QDialog::Accepted or QDialog::Rejected.
    virtual int exec(QDialog& dialog) = 0;
};

// The kind of file the file dialogs opened while it lives are for ("sonar_files", "csv_output",
// "route_files", "downloads"). A dialog starts in the folder where the last file of that kind was chosen,
// in this run or an earlier one, and remembers the folder of the file chosen now; without a place it starts
// where Qt starts it.
class FileDialogPlace {
public:
    explicit FileDialogPlace(QString key);
    ~FileDialogPlace();
    FileDialogPlace(const FileDialogPlace&) = delete;
    FileDialogPlace& operator=(const FileDialogPlace&) = delete;

    // The key of the innermost place alive; empty when there is none.
    static QString current();

private:
    QString previous_;
};

// The dialogs in use: the Qt ones unless set_dialogs installed others.
Dialogs& dialogs();
// Installs another implementation (not owned); nullptr restores the Qt one.
void set_dialogs(Dialogs* replacement);

} // namespace orvenil
