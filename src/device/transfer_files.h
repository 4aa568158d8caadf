#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvenil {

// Text as held after reading a file: each CR LF and each lone CR becomes LF.
QString normalise_line_breaks(QString text);

// Text as written to a text file: UTF-8 with each LF as the platform's line break.
QByteArray text_file_bytes(const QString& text);

// The whole file, or nothing with the Russian reason in `failure`.
std::optional<QByteArray> read_whole_file(const QString& path, QString& failure);

// Writes a file the user named whole or not at all, as every file of the program is saved (a link written
// through, a read-only file or a folder refused, permissions kept): the old file stays untouched when writing
// fails. Returns an empty text, or the Russian reason.
QString save_whole_file(const QString& path, const QByteArray& bytes);

// The Russian reason why saving would refuse the path (a folder, a device, a read-only file), or an empty
// text; for a check before the converter runs.
QString output_refusal(const QString& path);

} // namespace orvenil
