#pragma once

// The sonar map's palettes: which one each value takes, and their colours as drawn.

#include "sonar/core/sonar_map_data.h"

#include <QRgb>

#include <array>

class QCPColorGradient;

namespace orvenil {

// Red, green and blue as shares of full intensity (0 to 1).
struct ColourShares {
    double red;
    double green;
    double blue;
};

// matplotlib's coolwarm and viridis lookup tables of 256 entries (generated: colour_map_tables.cpp).
extern const std::array<ColourShares, 256> coolwarm_shares;
extern const std::array<ColourShares, 256> viridis_shares;

// The colour maps of the sonar map: a cool-to-warm diverging map, blue for low and red for high (coolwarm),
// for temperature; viridis reversed, yellow for shallow and dark violet for deep, for depth.
enum class ColourMap { coolwarm, viridis_reversed };

ColourMap colour_map_for(SonarMapValue kind);

// The 256 colours of the map, from the low end of the scale to the high end, rounded to 8 bits per channel
// as they are drawn.
const std::array<QRgb, 256>& colour_table(ColourMap map);

// The same colours as a gradient for the colour bar: 256 levels, each exactly one table entry.
QCPColorGradient colour_gradient(ColourMap map);

} // namespace orvenil
