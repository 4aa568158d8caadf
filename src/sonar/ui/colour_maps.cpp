// The sonar map's palettes: which one each value takes, and their colours as drawn.

#include "sonar/ui/colour_maps.h"

#include <qcustomplot.h>

#include <cmath>

namespace orvenil {
namespace {

constexpr int table_size = 256;

int channel(double share) {
    return static_cast<int>(std::lround(share * 255.0));
}

std::array<QRgb, 256> rounded(const std::array<ColourShares, 256>& shares, bool reversed) {
    std::array<QRgb, 256> table{};
    for (int i = 0; i < table_size; ++i) {
        const ColourShares& entry = shares[reversed ? table_size - 1 - i : i];
        table[i] = qRgb(channel(entry.red), channel(entry.green), channel(entry.blue));
    }
    return table;
}

} // namespace

ColourMap colour_map_for(SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? ColourMap::coolwarm : ColourMap::viridis_reversed;
}

const std::array<QRgb, 256>& colour_table(ColourMap map) {
    static const std::array<QRgb, 256> coolwarm = rounded(coolwarm_shares, false);
    static const std::array<QRgb, 256> viridis_reversed = rounded(viridis_shares, true);
    return map == ColourMap::coolwarm ? coolwarm : viridis_reversed;
}

QCPColorGradient colour_gradient(ColourMap map) {
    const std::array<QRgb, 256>& table = colour_table(map);
    QCPColorGradient gradient;
    gradient.setLevelCount(table_size);
    gradient.setColorInterpolation(QCPColorGradient::ciRGB);
    QMap<double, QColor> stops;
    // The gradient places level i at i * (1 / 255); a stop at exactly that position gives the level its
    // entry unmixed.
    const double step = 1.0 / double(table_size - 1);
    for (int i = 0; i < table_size; ++i) {
        stops.insert(i * step, QColor(table[i]));
    }
    gradient.setColorStops(stops);
    return gradient;
}

} // namespace orvenil
