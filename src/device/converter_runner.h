#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

class QProcess;

namespace orvenil {

// What one run of the converter gave back.
struct ConverterResult {
    // The port text the run was given.
    QString port;
    bool started = false;
    // The program is ending (its window was closed, or its event loop was told to end) while the converter
    // ran: the converter was stopped and the operation does nothing more, not even log.
    bool abandoned = false;
    // The Russian reason when the run failed for a cause outside the converter's own text: it could not be
    // started, it was stopped (no output for the stall limit, output beyond the cap) or it ended by a
    // signal or crash. Empty when the converter ran to its own end.
    QString failure;
    int exit_code = 0;
    QByteArray standard_output;
    QByteArray standard_error;

    // The standard output as text in the named encoding ("cp866", "windows-1251", "UTF-8").
    QString output_text(const char* encoding) const;
    // The standard error as text in the named encoding, without the progress bar frames of a transfer.
    QString error_text(const char* encoding) const;
};

// A converter that writes nothing on either pipe for this long is stopped.
inline constexpr std::chrono::milliseconds default_stall_limit = std::chrono::seconds(120);
// A converter that writes more than this on one pipe is stopped: its output is never held without bound.
inline constexpr qsizetype converter_output_cap = qsizetype{64} * 1024 * 1024;

// The converter's full path, searched only in the absolute folders of the executable search path (never the
// current directory) and only under its own name: `pygarmin` elsewhere, `pygarmin.exe` on Windows, never a
// .bat or .cmd file that cmd.exe would run. Empty when there is none.
QString find_converter();

// What the log says when the converter is not where the program looks for it: in plain Russian, what is
// missing and how to get it (PyGarmin from Python's package installer, and on Windows its folder on PATH).
// A run that cannot find the converter fails with this text as its reason.
QString missing_converter_text();

// An operation's line for a failure: its failure prefix and the reason, except for a missing converter,
// whose explanation stands alone; "Критическая ошибка" would tell a newcomer nothing.
QString failure_line(const QString& failure_prefix, const QString& reason);

// Sets the start-up settings of a converter run: on Windows the child's console window is hidden
// (STARTF_USESHOWWINDOW with SW_HIDE); elsewhere there is nothing to set.
void get_startupinfo(QProcess& process);

// Starts `pygarmin -p PORT COMMAND...` as an argument vector (the port text unchanged, as one argument),
// standard output and standard error on separate pipes, standard input inherited. On failure returns false
// and sets `failure` to a Russian reason naming pygarmin. Blocks only until the program has started; the
// caller reads and waits as it likes (any thread).
bool start_converter(QProcess& process, const QString& port, const QStringList& command, QString& failure);

// Runs the converter once to its end and collects both outputs as bytes. UI thread: while it waits, the
// event loop goes on (the window repaints and takes input) and the mouse shows a busy cursor. The run is
// stopped and fails when nothing arrives on either pipe for the stall limit, when a pipe passes the output
// cap, and ends abandoned when stop_converter_runs() is called or the event loop is told to end.
ConverterResult run_converter(const QString& port, const QStringList& command);

// Stops every run_converter still waiting, because the program is ending.
void stop_converter_runs();

// For tests: another stall limit; default_stall_limit restores it.
void set_converter_stall_limit(std::chrono::milliseconds limit);

// Bytes as text in the named encoding; bytes that do not decode become U+FFFD.
QString decode_output(const QByteArray& bytes, const char* encoding);

} // namespace orvenil
