#include "device/device_queries.h"

#include "device/converter_runner.h"
#include "device/run_outcome.h"
#include "gpx/number_text.h"
#include "gpx/unicode_space.h"
#include "ui/shell.h"

#include <QRegularExpression>

#include <optional>
#include <string>

namespace orvenil {

namespace {

// The unit answers these queries in the console's code page.
constexpr const char* query_encoding = "cp866";

// The converter's position record gives radians.
constexpr double degrees_per_radian = 57.29577951308232;

// Runs one query, logs the success line made from its standard output text, and after it any note of
// resent packets; a failure is logged with the prefix.
template <typename SuccessLine>
void run_query(const char* command, const QString& failure_prefix, SuccessLine success_line) {
    const QString port = port_text();
    if (port.isEmpty()) {
        log_print(QStringLiteral("Выберите COM-порт!"));
        return;
    }
    const ConverterResult result = run_converter(port, {QString::fromLatin1(command)});
    const RunOutcome outcome = judge_run(result, query_encoding, BlankErrorText::fails);
    if (outcome.abandoned) {
        return;
    }
    if (!outcome.succeeded) {
        log_print(failure_line(failure_prefix, outcome.failure));
        return;
    }
    log_print(success_line(result.output_text(query_encoding)));
    if (!outcome.retry_note.isEmpty()) {
        log_print(outcome.retry_note);
    }
}

// A coordinate run as a number, or the reason it is none.
struct Coordinate {
    std::optional<double> value;
    QString fault;
};

Coordinate read_coordinate(const QString& run) {
    const std::string text = run.toStdString();
    if (const std::optional<double> value = parse_real(text)) {
        return {value, {}};
    }
    return {std::nullopt, QStringLiteral("«%1» не является числом").arg(run)};
}

QString degrees_text(double value) {
    return QString::fromStdString(fixed6_text(value));
}

// The white space allowed between the comma and "lon=": the number rules' own (Unicode white space, U+00A0
// included, but not the information separators U+001C..U+001F), as a character class.
QString position_space_class() {
    QString members;
    for (char32_t c = 0; c <= 0x3000; ++c) {
        if (is_unicode_space(c) && !(c >= 0x1C && c <= 0x1F)) {
            members += QStringLiteral("\\x{%1}").arg(unsigned(c), 0, 16);
        }
    }
    return u'[' + members + u']';
}

} // namespace

QString position_log_line(const QString& output) {
    static const QString run = QStringLiteral(R"(([-\d.]+(?:[eE][-+]?\d+)?))");
    static const QRegularExpression pattern(
        QStringLiteral(R"(lat=%1,%2*lon=%1)").arg(run, position_space_class()));
    const QRegularExpressionMatch match = pattern.match(output);
    if (!match.hasMatch()) {
        return QStringLiteral("Координаты не найдены.");
    }

    const Coordinate lat = read_coordinate(match.captured(1));
    const Coordinate lon = read_coordinate(match.captured(2));
    if (!lat.value || !lon.value) {
        return QStringLiteral("Ошибка разбора координат: ") + (lat.value ? lon.fault : lat.fault);
    }

    const double factor = output.contains(QStringLiteral("D700(")) ? degrees_per_radian : 1.0;
    return QStringLiteral("Позиция: Ш %1, Д %2")
        .arg(degrees_text(*lat.value * factor), degrees_text(*lon.value * factor));
}

void info_file() {
    run_query("info", QStringLiteral("Ошибка получения информации: "),
              [](const QString& output) { return QStringLiteral("Информация: ") + output; });
}

void id_info() {
    run_query("unit-id", QStringLiteral("Ошибка получения ID: "),
              [](const QString& output) { return QStringLiteral("ID устройства: ") + output; });
}

void get_position() {
    run_query("get-position", QStringLiteral("Ошибка получения позиции: "), position_log_line);
}

} // namespace orvenil
