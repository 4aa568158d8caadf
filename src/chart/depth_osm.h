#pragma once

// The isobaths as mkgmap's input: OpenStreetMap XML with one way per isobath, and the style that turns them
// into Garmin depth contours.

#include "contours/isobaths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvenil {

enum class DepthClass { minor, intermediate, major };

// Major on multiples of the major step (5 m, or five intervals where the interval is above 1 m),
// intermediate on every other isobath, minor otherwise.
DepthClass depth_class(double depth_m, double interval_m);

// The OSM document: a node per point (six decimals of a degree, about 10 cm), a way per isobath of at least
// two points (a closed isobath repeats its first node), tagged contour=depth, depth=M (point as separator,
// whatever the locale) and contour_ext=depth_minor|depth_intermediate|depth_major.
std::string depth_osm(const std::vector<Isobath>& lines, double interval_m);

// The style folder's four files: the lines as Garmin types 0x23/0x24/0x25 labelled in whole feet (as units
// read depth contours), the major ones kept at the coarsest zoom level, the minor ones at the finest.
// Throws FileError.
void write_depth_style(const std::filesystem::path& folder);

} // namespace orvenil
