#pragma once

#include <QRegularExpression>
#include <QString>

namespace orvenil {

// What one line of the converter's `pvt` output gives.
struct PvtLine {
    enum class Kind { ignored, fix, fault };

    Kind kind = Kind::ignored;
    double lat = 0; // degrees, rounded to 6 decimals (a fix)
    double lon = 0;
    QString fault; // why a position run is no number (a fault)
};

// Reads the position out of a PVT record line: a line holding "D800(" and `posn=[LAT, LON]` (radians; the
// runs of minus signs, digits and points may end in an exponent, as the converter writes small numbers).
// Each reader holds its own compiled pattern, so a worker never shares one with the program's exit.
class PvtFixReader {
public:
    PvtFixReader();

    PvtLine read(const QString& line) const;

private:
    QRegularExpression position_;
};

// Radians as degrees, correctly rounded to 6 decimals (halves to even), as the fix keeps them.
double degrees_to_6_decimals(double radians);

// "Lat: {Lat}, Lon: {Lon}, time: {time}", the numbers in their shortest text form.
QString pvt_fix_text(double lat, double lon, const QString& time);

} // namespace orvenil
