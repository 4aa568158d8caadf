/*
 * Reads and writes whole files for the device transfers and converts text to its form on disk.
 * Failures come back as text for the caller to log, FileError included. Text to be saved here
 * passes through text_file_bytes, then save_whole_file.
 */
#include "device/transfer_files.h"

#include "gpx/file_io.h"
#include "ui/paths.h"

#include <QDir>
#include <QFile>

#include <string>

namespace orvenil {

QString normalise_line_breaks(QString text) {
    // Pairs go first: were lone CRs replaced before them, "a\r\nb" would become "a\n\nb", with an
    // extra empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray text_file_bytes(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Callers bring CR LF down to LF beforehand; on Windows a leftover pair would become CR CR LF.
    const std::string bytes = to_platform_line_breaks(std::string_view(utf8.constData(), utf8.size()));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::optional<QByteArray> read_whole_file(const QString& path, QString& failure) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("Не удалось открыть файл «%1»: %2")
                      .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading fails midway, so only the error state
    // tells a cut-off file from a complete one.
    if (file.error() != QFileDevice::NoError) {
        failure = QStringLiteral("Не удалось прочитать файл «%1»: %2")
                      .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// The program saves every file the same way (the cores' AtomicFileWriter), so a device transfer treats links,
// read-only files and folders as the sonar and route tables do.
QString save_whole_file(const QString& path, const QByteArray& bytes) {
    try {
        write_file_atomically(path_from_qstring(QDir::toNativeSeparators(path)),
                              std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        return {};
    } catch (const FileError& error) {
        return QString::fromUtf8(error.what());
    }
}

QString output_refusal(const QString& path) {
    try {
        check_output_path(path_from_qstring(QDir::toNativeSeparators(path)));
        return {};
    } catch (const FileError& error) {
        return QString::fromUtf8(error.what());
    }
}

} // namespace orvenil
