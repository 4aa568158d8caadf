#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

namespace orvenil {

// What one run of the converter gave back. When it could not be started, `started` is false, `failure`
// holds the reason in Russian and both outputs are empty.
struct ConverterResult {
    bool started = false;
    QString failure;
    QByteArray standard_output;
    QByteArray standard_error;

    // The standard output as text in the named encoding ("cp866", "windows-1251", "UTF-8").
    QString output_text(const char* encoding) const;
    // The standard error as text in the named encoding, without the progress bar frames of a transfer:
    // what remains is the failure text, and an empty text means success.
    QString error_text(const char* encoding) const;
};

// The converter's full path, searched only in the absolute folders of the executable search path (never the
// current directory); empty when there is none.
QString find_converter();

// Sets the start-up settings of a converter run: on Windows the child's console window is hidden
// (STARTF_USESHOWWINDOW with SW_HIDE); elsewhere there is nothing to set.
void get_startupinfo(QProcess& process);

// Starts `pygarmin -p PORT COMMAND...` as an argument vector (the port text unchanged, as one argument),
// standard output and standard error on separate pipes, standard input inherited. On failure returns false
// and sets `failure` to a Russian reason naming pygarmin.
bool start_converter(QProcess& process, const QString& port, const QStringList& command, QString& failure);

// Runs the converter to its end, without a time limit, and collects both outputs as bytes.
// The exit status is not looked at: callers judge a run by its standard error.
ConverterResult run_converter(const QString& port, const QStringList& command);

// Bytes as text in the named encoding; bytes that do not decode become U+FFFD.
QString decode_output(const QByteArray& bytes, const char* encoding);

} // namespace orvenil
