/*
 * Stands in for the program's dialogs in tests, so that no user has to answer them. File dialogs
 * take their result from queues of prepared answers, and the program's own dialogs are driven by
 * queued scripts. Each dialog or message is first appended to calls_, which a test can read back
 * by kind or as messages. An object installs itself with set_dialogs() for its lifetime, so it
 * must exist before the tested code shows a dialog. Too few answers fail the test at the call, too
 * many at destruction.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace orvenil {
namespace {

// Joins the filters for failure texts: labels GPX and All with patterns *.gpx and * give "GPX
// (*.gpx);;All (*)". An empty list gives an empty string.
std::string describe(const QList<FileFilter>& filters) {
    std::string text;
    for (const FileFilter& filter : filters) {
        text += (text.empty() ? "" : ";;") + filter.label.toStdString() + " (" +
                filter.pattern.toStdString() + ")";
    }
    return text;
}

// Takes the next queued answer, or fails the test and answers as cancelled: never waits for a user.
template <typename Answer>
Answer next_answer(QQueue<Answer>& answers, DialogCall::Kind kind, const QList<FileFilter>& filters) {
    if (answers.isEmpty()) {
        ADD_FAILURE() << "ScriptedDialogs: a " << kind_name(kind) << " dialog was shown with no answer queued"
                      << " (filters: " << describe(filters) << ")";
        // ADD_FAILURE does not leave the function, so a value is still needed: an empty QString or
        // QStringList, according to the queue.
        return {};
    }
    return answers.dequeue();
}

} // namespace

const char* kind_name(DialogCall::Kind kind) {
    switch (kind) {
    case DialogCall::Kind::open_file:
        return "open_file";
    case DialogCall::Kind::open_files:
        return "open_files";
    case DialogCall::Kind::save_file:
        return "save_file";
    case DialogCall::Kind::information:
        return "information";
    case DialogCall::Kind::warning:
        return "warning";
    case DialogCall::Kind::error:
        return "error";
    case DialogCall::Kind::exec:
        return "exec";
    }
    // Reached only by a value outside the cases above; a new kind needs its own case to be printed
    // by name.
    return "?";
}

// GoogleTest finds this by argument-dependent lookup when it prints a DialogCall, so it has to
// stay in the namespace of that type.
void PrintTo(const DialogCall& call, std::ostream* out) {
    *out << kind_name(call.kind) << '{';
    if (!call.filters.isEmpty()) {
        *out << "filters: " << describe(call.filters) << ' ';
    }
    if (!call.default_extension.isEmpty()) {
        *out << "extension: " << call.default_extension.toStdString() << ' ';
    }
    if (!call.title.isEmpty() || !call.text.isEmpty()) {
        *out << "title: \"" << call.title.toStdString() << "\" text: \"" << call.text.toStdString() << '"';
    }
    *out << '}';
}

ScriptedDialogs::ScriptedDialogs() {
    set_dialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    set_dialogs(nullptr);
    // With two open answers queued and one taken, unused is 1 and the test fails: an expected
    // dialog did not appear.
    const qsizetype unused =
        open_answers_.size() + open_many_answers_.size() + save_answers_.size() + exec_answers_.size();
    if (unused > 0) {
        ADD_FAILURE() << "ScriptedDialogs: " << unused
                      << " queued answer(s) never used (open: " << open_answers_.size()
                      << ", open many: " << open_many_answers_.size() << ", save: " << save_answers_.size()
                      << ", own dialogs: " << exec_answers_.size() << ")";
    }
}

// For a test that ends early on purpose: emptied queues keep the destructor from reporting a
// failure. The recorded calls stay.
void ScriptedDialogs::discard_unused_answers() {
    open_answers_.clear();
    open_many_answers_.clear();
    save_answers_.clear();
    exec_answers_.clear();
}

std::vector<DialogCall> ScriptedDialogs::calls_of(DialogCall::Kind kind) const {
    std::vector<DialogCall> selected;
    for (const DialogCall& call : calls_) {
        if (call.kind == kind) {
            selected.push_back(call);
        }
    }
    return selected;
}

std::vector<DialogCall> ScriptedDialogs::messages() const {
    std::vector<DialogCall> selected;
    for (const DialogCall& call : calls_) {
        if (call.kind == DialogCall::Kind::information || call.kind == DialogCall::Kind::warning ||
            call.kind == DialogCall::Kind::error) {
            selected.push_back(call);
        }
    }
    return selected;
}

QString ScriptedDialogs::open_file(QWidget*, const QList<FileFilter>& filters) {
    // Recorded before the answer is taken, so a call that finds the queue empty still shows up in
    // calls_. The place is read now, as it stands at the moment of the call.
    calls_.push_back({DialogCall::Kind::open_file, filters, {}, {}, {}, FileDialogPlace::current()});
    return next_answer(open_answers_, DialogCall::Kind::open_file, filters);
}

QStringList ScriptedDialogs::open_files(QWidget*, const QList<FileFilter>& filters) {
    calls_.push_back({DialogCall::Kind::open_files, filters, {}, {}, {}, FileDialogPlace::current()});
    return next_answer(open_many_answers_, DialogCall::Kind::open_files, filters);
}

QString ScriptedDialogs::save_file(QWidget*, const QList<FileFilter>& filters,
                                   const QString& default_extension) {
    calls_.push_back(
        {DialogCall::Kind::save_file, filters, default_extension, {}, {}, FileDialogPlace::current()});
    return next_answer(save_answers_, DialogCall::Kind::save_file, filters);
}

QString ScriptedDialogs::save_file_named(QWidget* parent, const QList<FileFilter>& filters,
                                         const QString& default_extension, const QString& suggested_name) {
    // Only this path adds a name, so the indexes here need not match those of the save_file calls.
    // The rest goes through save_file and uses the same queue of answers.
    suggested_names_.push_back(suggested_name);
    return save_file(parent, filters, default_extension);
}

void ScriptedDialogs::information(QWidget*, const QString& title, const QString& text) {
    record_message(DialogCall::Kind::information, title, text);
}

void ScriptedDialogs::warning(QWidget*, const QString& title, const QString& text) {
    record_message(DialogCall::Kind::warning, title, text);
}

void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
    record_message(DialogCall::Kind::error, title, text);
}

int ScriptedDialogs::exec(QDialog& dialog) {
    calls_.push_back({DialogCall::Kind::exec, {}, {}, dialog.windowTitle(), {}, {}});
    if (exec_answers_.isEmpty()) {
        ADD_FAILURE() << "ScriptedDialogs: the dialog \"" << dialog.windowTitle().toStdString()
                      << "\" was shown with no script queued";
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a dialog opened from within the script gets the next
    // one.
    const std::function<void(QDialog&)> script = exec_answers_.dequeue();
    // A script that merely hides the dialog thus counts as a cancel.
    dialog.setResult(QDialog::Rejected);
    // Unlike QDialog::exec(), show() returns at once without an event loop of its own, so the
    // script runs right here on the visible dialog.
    dialog.show();
    script(dialog);
    if (dialog.isVisible()) {
        ADD_FAILURE() << "ScriptedDialogs: the script left the dialog \""
                      << dialog.windowTitle().toStdString() << "\" open";
        dialog.reject();
    }
    return dialog.result();
}

void ScriptedDialogs::record_message(DialogCall::Kind kind, const QString& title, const QString& text) {
    calls_.push_back({kind, {}, {}, title, text, {}});
    // The hook is optional and runs after the message is stored, so it already finds it in calls_.
    if (message_hook_) {
        message_hook_(calls_.back());
    }
}

} // namespace orvenil
