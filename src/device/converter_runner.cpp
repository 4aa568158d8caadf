#include "device/converter_runner.h"

#include "device/progress_output.h"
#include "gpx/text_decoding.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstddef>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvenil {

namespace {

const QString converter_name = QStringLiteral("pygarmin");

// The folders of PATH that are absolute; empty and relative entries would mean the current directory.
QStringList absolute_search_folders() {
    QStringList folders;
    const QStringList entries = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (QDir::isAbsolutePath(entry))
            folders << QDir::cleanPath(entry);
    }
    return folders;
}

// A file named like the converter that the search passed over because it cannot be run.
QString unrunnable_converter_file(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(converter_name));
        if (file.isFile())
            return QDir::toNativeSeparators(file.absoluteFilePath());
    }
    return {};
}

QString not_found_reason() {
    const QString unrunnable = unrunnable_converter_file(absolute_search_folders());
    if (!unrunnable.isEmpty())
        return QStringLiteral("Не удалось запустить pygarmin: файл «%1» не является исполняемым")
            .arg(unrunnable);
    return QStringLiteral("Не удалось запустить pygarmin: программа не найдена в PATH");
}

} // namespace

QString ConverterResult::output_text(const char* encoding) const {
    return decode_output(standard_output, encoding);
}

QString ConverterResult::error_text(const char* encoding) const {
    return remove_progress_frames(decode_output(standard_error, encoding));
}

QString find_converter() {
    const QStringList folders = absolute_search_folders();
    if (folders.isEmpty())
        return {}; // an empty list would make Qt search PATH as it stands
    return QStandardPaths::findExecutable(converter_name, folders);
}

void get_startupinfo([[maybe_unused]] QProcess& process) {
#ifdef _WIN32
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        arguments->startupInfo->wShowWindow = SW_HIDE;
    });
#endif
}

bool start_converter(QProcess& process, const QString& port, const QStringList& command, QString& failure) {
    const QString program = find_converter();
    if (program.isEmpty()) {
        failure = not_found_reason();
        return false;
    }
    get_startupinfo(process);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, QStringList{QStringLiteral("-p"), port} + command);
    if (!process.waitForStarted(-1)) {
        failure = QStringLiteral("Не удалось запустить pygarmin: программа не запускается: %1")
                      .arg(process.errorString());
        return false;
    }
    return true;
}

ConverterResult run_converter(const QString& port, const QStringList& command) {
    ConverterResult result;
    QProcess process;
    if (!start_converter(process, port, command, result.failure))
        return result;
    result.started = true;
    process.waitForFinished(-1);
    result.standard_output = process.readAllStandardOutput();
    result.standard_error = process.readAllStandardError();
    return result;
}

QString decode_output(const QByteArray& bytes, const char* encoding) {
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    try {
        return QString::fromStdString(decode_to_utf8(view, encoding));
    } catch (const DecodeError&) {
        // Only an encoding name the decoder does not know ends here; never lose the output over it.
        return QString::fromUtf8(bytes);
    }
}

} // namespace orvenil
