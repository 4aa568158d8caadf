#include "device/pvt_fix.h"

#include "gpx/number_text.h"

#include <optional>
#include <string>

namespace orvenil {
namespace {

constexpr double degrees_per_radian = 57.29577951308232;

// A run that is no number ("1.2.3", "-") ends the capture with this reason.
std::optional<double> read_run(const QString& run, QString& fault) {
    const std::optional<double> value = parse_real(run.toStdString());
    if (!value && fault.isEmpty()) {
        fault = QStringLiteral("«%1» не является числом").arg(run);
    }
    return value;
}

} // namespace

PvtFixReader::PvtFixReader()
    // \d and \s as the converter's own (Python) patterns read them: any Unicode digit and white space.
    : position_(QStringLiteral(R"(posn=\[([-\d.]+(?:[eE][-+]?\d+)?),\s*([-\d.]+(?:[eE][-+]?\d+)?)\])"),
                QRegularExpression::UseUnicodePropertiesOption) {
    position_.optimize();
}

PvtLine PvtFixReader::read(const QString& line) const {
    PvtLine result;
    if (!line.contains(QLatin1String("D800("))) {
        return result;
    }
    const QRegularExpressionMatch match = position_.match(line);
    if (!match.hasMatch()) {
        return result;
    }
    const std::optional<double> lat = read_run(match.captured(1), result.fault);
    const std::optional<double> lon = read_run(match.captured(2), result.fault);
    if (!lat || !lon) {
        result.kind = PvtLine::Kind::fault;
        return result;
    }
    result.kind = PvtLine::Kind::fix;
    result.lat = degrees_to_6_decimals(*lat);
    result.lon = degrees_to_6_decimals(*lon);
    return result;
}

double degrees_to_6_decimals(double radians) {
    // The six-decimal text is correctly rounded from the exact value, and reads back as the nearest double.
    return *parse_real(fixed6_text(radians * degrees_per_radian));
}

QString pvt_fix_text(double lat, double lon, const QString& time) {
    return QStringLiteral("Lat: %1, Lon: %2, time: %3")
        .arg(QString::fromStdString(float_text(lat)), QString::fromStdString(float_text(lon)), time);
}

} // namespace orvenil
