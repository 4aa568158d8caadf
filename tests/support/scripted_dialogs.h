#pragma once

#include "support/qt_printers.h"
#include "ui/dialogs.h"

#include <QDialog>
#include <QList>
#include <QQueue>

#include <functional>
#include <ostream>
#include <vector>

namespace orvenil {

inline bool operator==(const FileFilter& a, const FileFilter& b) {
    return a.label == b.label && a.pattern == b.pattern;
}

inline void PrintTo(const FileFilter& filter, std::ostream* out) {
    *out << filter.label.toStdString() << " (" << filter.pattern.toStdString() << ')';
}

// One dialog or message box the code under test showed.
struct DialogCall {
    enum class Kind { open_file, open_files, save_file, information, warning, error, exec };

    Kind kind;
    QList<FileFilter> filters; // file dialogs only
    QString default_extension; // save dialogs only
    QString title;             // message boxes, and the window title of an own dialog
    QString text;              // message boxes only
    QString place;             // file dialogs: the FileDialogPlace they were opened in
};

const char* kind_name(DialogCall::Kind kind);
void PrintTo(const DialogCall& call, std::ostream* out);

// Dialogs answered from queues, for tests. Constructing one installs it with set_dialogs(); destroying it
// puts the Qt dialogs back. Every dialog and message box shown is recorded in order. A file dialog with no
// answer queued fails the current test and answers as if cancelled; an answer still queued at destruction
// fails it too (the dialog it was meant for never appeared), unless discard_unused_answers() was called.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next answers, used in order; an empty path or list answers as a cancelled dialog.
    void answer_open(const QString& path) { open_answers_.enqueue(path); }
    void answer_open_many(const QStringList& paths) { open_many_answers_.enqueue(paths); }
    void answer_save(const QString& path) { save_answers_.enqueue(path); }
    // The next own modal dialog (exec) is shown and handed to this script instead of a user: it fills in
    // fields and presses buttons or keys as a user would, and must leave the dialog closed (accepted or
    // rejected by the dialog's own buttons); exec then gives the dialog's result.
    void answer_exec(std::function<void(QDialog&)> script) { exec_answers_.enqueue(std::move(script)); }
    // Called for every message box at the moment it is "open", before it is answered: a test can look at
    // the window as the user sees it behind the box.
    void while_message_open(std::function<void(const DialogCall&)> hook) { message_hook_ = std::move(hook); }
    void discard_unused_answers();

    const std::vector<DialogCall>& calls() const { return calls_; }
    // The calls of one kind, in order.
    std::vector<DialogCall> calls_of(DialogCall::Kind kind) const;
    // The message boxes (information, warning, error), in order.
    std::vector<DialogCall> messages() const;

    QString open_file(QWidget* parent, const QList<FileFilter>& filters) override;
    QStringList open_files(QWidget* parent, const QList<FileFilter>& filters) override;
    QString save_file(QWidget* parent, const QList<FileFilter>& filters,
                      const QString& default_extension) override;
    // Recorded as a save_file call; the name offered is kept in suggested_names().
    QString save_file_named(QWidget* parent, const QList<FileFilter>& filters,
                            const QString& default_extension, const QString& suggested_name) override;
    const std::vector<QString>& suggested_names() const { return suggested_names_; }
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    int exec(QDialog& dialog) override;

private:
    void record_message(DialogCall::Kind kind, const QString& title, const QString& text);

    QQueue<QString> open_answers_;
    QQueue<QStringList> open_many_answers_;
    QQueue<QString> save_answers_;
    QQueue<std::function<void(QDialog&)>> exec_answers_;
    std::function<void(const DialogCall&)> message_hook_;
    std::vector<DialogCall> calls_;
    std::vector<QString> suggested_names_;
};

} // namespace orvenil
