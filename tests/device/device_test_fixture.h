#pragma once

// The common ground of the device tests: the fake converter first on PATH and acting out a scenario this test
// writes, a private temporary folder (TMPDIR) so that leftover temporary files show, the port selector and
// the event log registered, and scripted dialogs.

#include "device/converter_runner.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "ui/shell.h"
#include "ui/shortened_lines.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvenil::testing {

// Bytes as a scenario step's text: printable ASCII as it is, every other byte (and the backslash) as \xNN.
inline std::string escaped(const QByteArray& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            text += c;
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xf];
        }
    }
    return text;
}

// A step that writes bytes: step("stdout", bytes), step("write-file-arg 4", bytes).
inline std::string step(const std::string& kind, const QByteArray& bytes) {
    return kind + ' ' + escaped(bytes);
}

inline QByteArray utf8(const char* text) {
    return QByteArray(text);
}

// Text as the program writes a text file: each LF as the platform's line break.
inline QByteArray platform_text(QByteArray text) {
#ifdef _WIN32
    text.replace("\n", "\r\n");
#endif
    return text;
}

class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name)
        : name_(name), was_set_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~EnvironmentVariable() {
        if (was_set_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    void set(const QString& value) { qputenv(name_, value.toLocal8Bit()); }
    QString old_value() const { return QString::fromLocal8Bit(old_); }

private:
    const char* name_;
    bool was_set_;
    QByteArray old_;
};

// A stall limit for the next converter run, counted from the converter's first output and never from its
// start-up, which a sanitizer build or a loaded machine can make longer than a short limit. The converter
// waits at hold_step() until the run waits for it under the default limit; then the limit is set and the
// converter goes on. Made right before the run; the default limit comes back at the end of the scope.
class StallLimitFromOutput {
public:
    StallLimitFromOutput(std::chrono::milliseconds limit, QString release) : release_(std::move(release)) {
        QTimer::singleShot(0, &context_, [limit, release = release_] {
            set_converter_stall_limit(limit);
            if (!QFile(release).open(QIODevice::WriteOnly)) {
                ADD_FAILURE() << "the converter cannot be let go";
            }
        });
    }
    ~StallLimitFromOutput() { set_converter_stall_limit(default_stall_limit); }
    StallLimitFromOutput(const StallLimitFromOutput&) = delete;
    StallLimitFromOutput& operator=(const StallLimitFromOutput&) = delete;

    // The scenario's first step.
    std::string hold_step() const { return "wait-file " + release_.toStdString(); }

private:
    QString release_;
    QObject context_; // a run that never comes leaves no timer behind
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(QDir(work_.path()).mkpath(QStringLiteral("tmp")));
        temporary_folder_ = work_.filePath(QStringLiteral("tmp"));
        tmpdir_.set(temporary_folder_);
        scenario_.set(path(QStringLiteral("scenario.txt")));
        put_on_path({QStringLiteral(ORVENIL_FAKE_PYGARMIN_DIR)});

        combo_ = std::make_unique<QComboBox>();
        combo_->setEditable(true);
        log_ = std::make_unique<QPlainTextEdit>();
        register_shell_widgets(combo_.get(), log_.get());
    }

    // A path inside this test's own folder.
    QString path(const QString& name) const { return work_.filePath(name); }

    // Folders first on the search path, before the system's own (which holds no pygarmin).
    void put_on_path(const QStringList& folders) {
        path_.set((folders + QStringList{path_.old_value()}).join(QDir::listSeparator()));
    }

    void set_port(const QString& port) { combo_->setEditText(port); }

    void scenario(const std::vector<std::string>& steps) {
        QFile file(path(QStringLiteral("scenario.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const std::string& line : steps) {
            file.write(QByteArray::fromStdString(line + '\n'));
        }
    }

    // The step that makes the fake write its arguments where recorded_args() reads them.
    std::string record_args() const {
        return "record-args " + path(QStringLiteral("args.txt")).toStdString();
    }

    // The converter's arguments after its name, or {"not started"} when it never ran.
    QStringList recorded_args() const {
        QFile file(path(QStringLiteral("args.txt")));
        if (!file.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("not started")};
        }
        QStringList args = QString::fromUtf8(file.readAll()).split(u'\n');
        args.removeLast(); // every argument ends in a line feed
        return args;
    }

    // The event log's whole text with the time stamp taken off the start of every line.
    QString logged() const {
        static const QRegularExpression stamp(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )"),
                                              QRegularExpression::MultilineOption);
        return whole_text(*log_->document()).remove(stamp);
    }

    // What is left in the temporary folder that the program under test uses.
    QStringList temporary_files() const {
        return QDir(temporary_folder_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    static QByteArray read_bytes(const QString& file_path) {
        QFile file(file_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void write_bytes(const QString& file_path, const QByteArray& bytes) {
        QFile file(file_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir work_;
    QString temporary_folder_;
    EnvironmentVariable tmpdir_{"TMPDIR"};
    EnvironmentVariable path_{"PATH"};
    EnvironmentVariable scenario_{"ORVENIL_FAKE_PYGARMIN_SCENARIO"};
    ScriptedDialogs dialogs_;
    std::unique_ptr<QComboBox> combo_;
    std::unique_ptr<QPlainTextEdit> log_;
};

} // namespace orvenil::testing
