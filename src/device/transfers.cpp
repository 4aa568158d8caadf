#include "device/transfers.h"

#include "device/converter_runner.h"
#include "device/core/unit_copy.h"
#include "device/core/unit_copy_writer.h"
#include "device/core/upload_source.h"
#include "device/known_unit.h"
#include "device/run_outcome.h"
#include "device/track_table.h"
#include "device/transfer_files.h"
#include "device/upload_changes_dialog.h"
#include "device/waypoint_normalisation.h"
#include "gpx/csv_writer.h"
#include "gpx/file_io.h"
#include "gpx/gpx_encoding.h"
#include "gpx/text_decoding.h"
#include "gpx/unicode_space.h"
#include "gpx/xml_text.h"
#include "ui/dialogs.h"
#include "ui/paths.h"
#include "ui/shell.h"

#include <QDir>
#include <QTemporaryFile>

#include <exception>
#include <optional>
#include <string_view>

namespace orvenil {

namespace {

// The waypoint download reads the converter's errors in the console's code page; the uploads in the
// system's ANSI code page; the track download is UTF-8 throughout.
constexpr const char* console_encoding = "cp866";
constexpr const char* ansi_encoding = "windows-1251";
constexpr const char* track_encoding = "UTF-8";

const FileFilter gpx_filter{QStringLiteral("GPX файл"), QStringLiteral("*.gpx")};

// The port text, or nothing after logging that none is chosen.
std::optional<QString> chosen_port() {
    QString port = port_text();
    if (port.isEmpty()) {
        log_print(QStringLiteral("Выберите COM-порт!"));
        return std::nullopt;
    }
    return port;
}

// An empty closed temporary file whose name ends in ".gpx", removed when the object goes.
bool create_temporary_gpx(QTemporaryFile& file, QString& failure) {
    file.setFileTemplate(QDir(QDir::tempPath()).filePath(QStringLiteral("orvenil_XXXXXX.gpx")));
    if (!file.open()) {
        failure = QStringLiteral("Не удалось создать временный файл: %1").arg(file.errorString());
        return false;
    }
    file.close();
    return true;
}

std::string_view view_of(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool is_blank(const QString& text) {
    return strip_unicode_space(text.toStdString()).empty();
}

void log_retry_note(const RunOutcome& outcome) {
    if (!outcome.retry_note.isEmpty()) {
        log_print(outcome.retry_note);
    }
}

// The downloaded waypoint file as the bytes to save: its text as UTF-8 with the platform's line breaks, and
// its byte-order mark when it had one. Read as UTF-8, else as code page 1251 with every byte defined.
std::optional<QByteArray> downloaded_waypoints(const QString& path, QString& failure) {
    const std::optional<QByteArray> bytes = read_whole_file(path, failure);
    if (!bytes) {
        return std::nullopt;
    }
    if (is_valid_utf8(view_of(*bytes))) {
        const bool marked = bytes->startsWith(QByteArray(utf8_byte_order_mark.data(), 3));
        const QByteArray text =
            text_file_bytes(normalise_line_breaks(QString::fromUtf8(bytes->mid(marked ? 3 : 0))));
        return marked ? QByteArray(utf8_byte_order_mark.data(), 3) + text : text;
    }
    try {
        return text_file_bytes(normalise_line_breaks(
            QString::fromStdString(decode_to_utf8_strict(view_of(*bytes), ansi_encoding))));
    } catch (const DecodeError& e) {
        failure = QStringLiteral("файл точек не является текстом ни в UTF-8, ни в windows-1251: %1")
                      .arg(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Steps after the temporary file exists. An error text that is all white space counts as success. Any
// failure of the program's own is returned as its reason; the temporary file is the caller's to remove.
QString download_waypoints(const QString& port, const QString& temporary_path, RunOutcome& outcome) {
    const ConverterResult result = run_converter(
        port, {QStringLiteral("get-waypoints"), temporary_path, QStringLiteral("-t"), QStringLiteral("gpx")});
    if (!result.started) {
        return result.failure;
    }
    outcome = judge_run(result, console_encoding, BlankErrorText::succeeds);
    if (outcome.abandoned) {
        return {};
    }
    if (!outcome.succeeded) {
        log_print(QStringLiteral("Ошибка pygarmin: ") + outcome.failure);
        return {};
    }
    QString failure;
    const std::optional<QByteArray> bytes = downloaded_waypoints(temporary_path, failure);
    if (!bytes) {
        return failure;
    }
    const FileDialogPlace place(QStringLiteral("downloads"));
    const QString save_path = dialogs().save_file(nullptr, {gpx_filter}, QStringLiteral(".gpx"));
    if (save_path.isEmpty()) {
        log_print(QStringLiteral("Сохранение отменено пользователем"));
        return {};
    }
    failure = save_whole_file(save_path, *bytes);
    if (failure.isEmpty()) {
        log_print(QStringLiteral("Точки выгружены: ") + save_path);
    }
    return failure;
}

// Saves the converter's output in the form the file name's ending (case-sensitive) asks for and returns the
// log line's opening; the reason when it cannot.
QString save_track(const QString& path, const QString& output, QString& logged_as) {
    if (path.endsWith(QStringLiteral(".csv"))) {
        logged_as = QStringLiteral("Трек сохранён в CSV: ");
        std::string failure;
        const std::optional<TrackTable> table = read_track_table(output.toStdString(), failure);
        if (!table) {
            return QString::fromStdString(failure);
        }
        try {
            write_track_csv(*table, path_from_qstring(path));
            return {};
        } catch (const FileError& e) {
            return QString::fromUtf8(e.what());
        }
    }
    const bool gpx = path.endsWith(QStringLiteral(".gpx"));
    logged_as = gpx ? QStringLiteral("Трек сохранён в GPX: ") : QStringLiteral("Трек сохранён как текст: ");
    // A converter on Windows ends its lines with CR LF; written as they are they would become CR CR LF.
    QString text = QString(output).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (gpx) {
        text = QString::fromStdString(xml_safe_text(text.toStdString()));
    }
    return save_whole_file(path, text_file_bytes(text));
}

// Runs an upload and logs its outcome; the outputs are in the system's ANSI code page. The converter
// prints nothing when it succeeds: the success line then names the uploaded file.
void run_upload(const QString& port, const QStringList& command, const QString& uploaded_file,
                const QString& failure_prefix, const QString& success_prefix) {
    const ConverterResult result = run_converter(port, command);
    const RunOutcome outcome = judge_run(result, ansi_encoding, BlankErrorText::fails);
    if (outcome.abandoned) {
        return;
    }
    if (!outcome.succeeded) {
        forget_known_unit(); // the next upload asks again, in case another unit is now on the port
        log_print(failure_line(failure_prefix, outcome.failure));
        return;
    }
    const QString output = result.output_text(ansi_encoding);
    log_print(success_prefix + (is_blank(output) ? uploaded_file : output));
    log_retry_note(outcome);
}

QString not_utf8_reason(const QString& path, const QByteArray& bytes) {
    QString reason =
        QStringLiteral("файл «%1» не является текстом в кодировке UTF-8").arg(QDir::toNativeSeparators(path));
    try {
        decode_to_utf8_strict(view_of(bytes), "UTF-8");
    } catch (const DecodeError& e) {
        reason += QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    return reason;
}

// What an upload reads of the chosen file's text, or nothing after logging why it cannot.
std::optional<UploadSource> upload_source(const QString& text, const QString& failure_prefix) {
    std::string failure;
    std::optional<UploadSource> source = read_upload_source(text.toStdString(), failure);
    if (!source) {
        log_print(failure_prefix + QString::fromStdString(failure));
    }
    return source;
}

// The chosen route file as text: any encoding the GPX reader knows, numbers with decimal commas made points.
std::optional<QString> route_file_text(const QString& chosen, QString& failure) {
    const std::optional<QByteArray> bytes = read_whole_file(chosen, failure);
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return fix_decimal_separator(QString::fromStdString(decode_gpx_bytes(bytes->toStdString())));
    } catch (const DecodeError& e) {
        failure = QStringLiteral("файл «%1» не удалось прочитать как текст: %2")
                      .arg(QDir::toNativeSeparators(chosen), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// The chosen waypoint file as text: UTF-8 only, numbers with decimal commas made points.
std::optional<QString> waypoint_file_text(const QString& chosen, QString& failure) {
    const std::optional<QByteArray> bytes = read_whole_file(chosen, failure);
    if (!bytes) {
        return std::nullopt;
    }
    if (!is_valid_utf8(view_of(*bytes))) {
        failure = not_utf8_reason(chosen, *bytes);
        return std::nullopt;
    }
    return fix_decimal_separator(normalise_line_breaks(QString::fromUtf8(*bytes)));
}

// Uploads the copy made for the unit: shows what differs from the chosen file and goes on only when the user
// agrees, logs the file and each change, writes the copy to a temporary file (removed afterwards) and runs
// the converter on it.
void upload_copy(const QString& port, const QString& command, const QString& chosen, const UnitCopy& copy,
                 const QString& failure_prefix, const QString& success_prefix) {
    if (!copy.changes.empty()) {
        if (!agree_to_changes(chosen, copy.changes)) {
            log_print(QStringLiteral("Загрузка отменена пользователем"));
            return;
        }
        log_print(QStringLiteral("В прибор уходит копия файла: ") + chosen);
        for (const std::string& change : copy.changes) {
            log_print(QStringLiteral("Изменение: ") + QString::fromStdString(change));
        }
    }
    QTemporaryFile temporary; // removed on every path when it goes out of scope
    QString failure;
    const std::string text = unit_copy_gpx(copy);
    if (!create_temporary_gpx(temporary, failure)) {
        log_print(failure_prefix + failure);
        return;
    }
    if (!temporary.open() ||
        temporary.write(text.data(), static_cast<qint64>(text.size())) != qint64(text.size()) ||
        !temporary.flush()) {
        log_print(failure_prefix +
                  QStringLiteral("Не удалось записать временный файл: %1").arg(temporary.errorString()));
        return;
    }
    temporary.close();
    run_upload(port, {command, temporary.fileName(), QStringLiteral("-t"), QStringLiteral("gpx")}, chosen,
               failure_prefix, success_prefix);
}

// The copy made for the unit on the port, or nothing after logging why there is none: the unit could not be
// asked, its protocol takes no such upload, or the file does not fit it.
std::optional<UnitCopy>
copy_for_unit(const QString& port, const UploadSource& source, std::string (*refusal_for)(const UnitProfile&),
              std::optional<UnitCopy> (*make_copy)(const UploadSource&, const UnitProfile&, std::string&),
              const QString& failure_prefix) {
    const std::optional<UnitProfile> unit = unit_on_port(port, failure_prefix);
    if (!unit) {
        return std::nullopt;
    }
    std::string reason = refusal_for(*unit);
    std::optional<UnitCopy> copy;
    if (reason.empty()) {
        try {
            copy = make_copy(source, *unit, reason);
        } catch (const std::exception& error) {
            // An ICU without the names' transliteration, or no memory: the upload fails with the reason, the
            // program goes on.
            reason = error.what();
        }
    }
    if (!copy) {
        log_print(failure_prefix + QString::fromStdString(reason));
    }
    return copy;
}

} // namespace

void get_waypoints() {
    const std::optional<QString> port = chosen_port();
    if (!port) {
        return;
    }
    QTemporaryFile temporary; // removed on every path when it goes out of scope
    QString failure;
    RunOutcome outcome;
    if (create_temporary_gpx(temporary, failure)) {
        failure = download_waypoints(*port, temporary.fileName(), outcome);
    }
    if (!failure.isEmpty()) {
        log_print(failure_line(QStringLiteral("Критическая ошибка: "), failure));
    }
    log_retry_note(outcome);
}

void get_tracks() {
    const std::optional<QString> port = chosen_port();
    if (!port) {
        return;
    }
    const FileDialogPlace place(QStringLiteral("downloads"));
    const QString path = dialogs().save_file(nullptr,
                                             {gpx_filter,
                                              {QStringLiteral("CSV файл"), QStringLiteral("*.csv")},
                                              {QStringLiteral("Текст"), QStringLiteral("*.txt")}},
                                             QStringLiteral(".gpx"));
    if (path.isEmpty()) {
        return;
    }

    const QString failure_prefix = QStringLiteral("Ошибка выгрузки трека: ");
    if (const QString refusal = output_refusal(path); !refusal.isEmpty()) {
        log_print(failure_prefix + refusal);
        return;
    }
    const ConverterResult result =
        run_converter(*port, {QStringLiteral("get-tracks"), QStringLiteral("-t"), QStringLiteral("gpx")});
    const RunOutcome outcome = judge_run(result, track_encoding, BlankErrorText::fails);
    if (outcome.abandoned) {
        return;
    }
    if (!outcome.succeeded) {
        log_print(failure_line(failure_prefix, outcome.failure));
        return;
    }
    QString logged_as;
    const QString failure = save_track(path, result.output_text(track_encoding), logged_as);
    log_print(failure.isEmpty() ? logged_as + path : failure_prefix + failure);
    log_retry_note(outcome);
}

void put_routes() {
    const std::optional<QString> port = chosen_port();
    if (!port) {
        return;
    }
    const FileDialogPlace place(QStringLiteral("route_files"));
    const QString path =
        dialogs().open_file(nullptr, {gpx_filter, {QStringLiteral("XML файл"), QStringLiteral("*.xml")}});
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QStringLiteral(".gpx")) && !path.endsWith(QStringLiteral(".xml"))) {
        log_print(QStringLiteral("Неподдерживаемый формат файла."));
        return;
    }
    const QString failure_prefix = QStringLiteral("Ошибка загрузки маршрута: ");
    QString failure;
    const std::optional<QString> text = route_file_text(path, failure);
    if (!text) {
        log_print(failure_prefix + failure);
        return;
    }
    const std::optional<UploadSource> source = upload_source(*text, failure_prefix);
    if (!source) {
        return;
    }
    const std::optional<UnitCopy> copy =
        copy_for_unit(*port, *source, route_upload_refusal, make_route_copy, failure_prefix);
    if (!copy) {
        return;
    }
    upload_copy(*port, QStringLiteral("put-routes"), path, *copy, failure_prefix,
                QStringLiteral("Маршрут загружен: "));
}

void put_waypoints() {
    const std::optional<QString> port = chosen_port();
    if (!port) {
        return;
    }
    const FileDialogPlace place(QStringLiteral("route_files"));
    const QString chosen = dialogs().open_file(nullptr, {gpx_filter});
    if (chosen.isEmpty()) {
        return;
    }
    const QString file_prefix = QStringLiteral("Ошибка при обработке файла: ");
    QString failure;
    const std::optional<QString> text = waypoint_file_text(chosen, failure);
    if (!text) {
        log_print(file_prefix + failure);
        return;
    }
    const std::optional<UploadSource> source = upload_source(*text, file_prefix);
    if (!source) {
        return;
    }
    const QString failure_prefix = QStringLiteral("Ошибка загрузки точек: ");
    const std::optional<UnitCopy> copy =
        copy_for_unit(*port, *source, waypoint_upload_refusal, make_waypoint_copy, failure_prefix);
    if (!copy) {
        return;
    }
    upload_copy(*port, QStringLiteral("put-waypoints"), chosen, *copy, failure_prefix,
                QStringLiteral("Точки загружены: "));
}

} // namespace orvenil
