#pragma once

// Lines of equal depth traced over a depth surface (GDAL's contour generator), in WGS 84 degrees.

#include "contours/bottom_surface.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace orvenil {

struct GeoPoint {
    double lon = 0.0;
    double lat = 0.0;
};

// One line of equal depth. A closed line ends on its first point again. Its longitudes run on past ±180 as
// the grid's do (see DepthGrid); the exports bring them back within -180 to 180.
struct Isobath {
    double depth_m = 0.0;
    std::vector<GeoPoint> points;

    bool closed() const;
};

struct IsobathSet {
    std::string message; // why there are no lines when the interval gives too many (Russian); else empty
    double interval_m = 0.0;
    std::vector<Isobath> lines; // by depth, shallow first
};

// The round interval (0.5, 1, 2, 5 or 10 m) that puts between 5 and 15 levels strictly inside the range:
// the smallest one giving at most 15; 10 m when even that gives more; 0.5 m when the range is too small
// for 5.
double choose_isobath_interval(double min_depth_m, double max_depth_m);

// The levels, multiples of the interval strictly between the two depths, shallow first; none when they would
// be more than max_isobath_levels.
std::vector<double> isobath_levels(double min_depth_m, double max_depth_m, double interval_m);

// "3 м", "2,5 м", "0,25 м": the depth with a decimal comma, at most three decimals, no trailing zeros;
// values below a millimetre or of 1e15 and more in the shortest form ("1e-19 м", "1e+300 м").
std::string isobath_label(double depth_m);

// At most this many levels are traced; an interval that would give more traces nothing and says so.
inline constexpr std::size_t max_isobath_levels = 1000;

// Traces the isobaths of a built surface at the given interval (none: choose_isobath_interval over the
// surface's depth range). Cheap next to building the surface, so a new interval needs only this.
// Safe from any thread.
IsobathSet trace_isobaths(const BottomSurface& surface, std::optional<double> interval_m);
// The same, giving nothing once `cancel` is set (as build_bottom_surface).
std::optional<IsobathSet> trace_isobaths(const BottomSurface& surface, std::optional<double> interval_m,
                                         const std::atomic<bool>& cancel);

} // namespace orvenil
