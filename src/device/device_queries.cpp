#include "device/device_queries.h"

#include "device/converter_runner.h"
#include "gpx/number_text.h"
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

// Runs one query and returns its standard output text; nothing when it did not succeed (already logged).
std::optional<QString> run_query(const char* command, const QString& failure_prefix) {
    const QString port = port_text();
    if (port.isEmpty()) {
        log_print(QStringLiteral("Выберите COM-порт!"));
        return std::nullopt;
    }
    const ConverterResult result = run_converter(port, {QString::fromLatin1(command)});
    if (!result.started) {
        log_print(failure_prefix + result.failure);
        return std::nullopt;
    }
    const QString error = result.error_text(query_encoding);
    if (!error.isEmpty()) {
        log_print(failure_prefix + error);
        return std::nullopt;
    }
    return result.output_text(query_encoding);
}

// A coordinate run as a number, or the reason it is none.
struct Coordinate {
    std::optional<double> value;
    QString fault;
};

Coordinate read_coordinate(const QString& run) {
    const std::string text = run.toStdString();
    if (const std::optional<double> value = parse_real(text))
        return {value, {}};
    return {std::nullopt, QStringLiteral("«%1» не является числом").arg(run)};
}

QString degrees_text(double value) {
    return QString::fromStdString(fixed6_text(value));
}

// The log line for the converter's answer to `get-position`.
QString position_line(const QString& output) {
    static const QString run = QStringLiteral(R"(([-\d.]+(?:[eE][-+]?\d+)?))");
    static const QRegularExpression pattern(QStringLiteral(R"(lat=%1,\s*lon=%1)").arg(run));
    const QRegularExpressionMatch match = pattern.match(output);
    if (!match.hasMatch())
        return QStringLiteral("Координаты не найдены.");

    const Coordinate lat = read_coordinate(match.captured(1));
    const Coordinate lon = read_coordinate(match.captured(2));
    if (!lat.value || !lon.value)
        return QStringLiteral("Ошибка разбора координат: ") + (lat.value ? lon.fault : lat.fault);

    const double factor = output.contains(QStringLiteral("D700(")) ? degrees_per_radian : 1.0;
    return QStringLiteral("Позиция: Ш %1, Д %2")
        .arg(degrees_text(*lat.value * factor), degrees_text(*lon.value * factor));
}

} // namespace

void info_file() {
    if (const std::optional<QString> output =
            run_query("info", QStringLiteral("Ошибка получения информации: ")))
        log_print(QStringLiteral("Информация: ") + *output);
}

void id_info() {
    if (const std::optional<QString> output = run_query("unit-id", QStringLiteral("Ошибка получения ID: ")))
        log_print(QStringLiteral("ID устройства: ") + *output);
}

void get_position() {
    if (const std::optional<QString> output =
            run_query("get-position", QStringLiteral("Ошибка получения позиции: ")))
        log_print(position_line(*output));
}

} // namespace orvenil
