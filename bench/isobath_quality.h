#pragma once

// How well a set of isobaths draws a known bottom: the figures the lake-bottom bench prints for a generated
// survey. Places are in metres of the survey's own frame; the caller turns the lines' degrees into them.

#include "contours/isobaths.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace orvenil::bench {

struct MetricPoint {
    double x;
    double y;
};

// The true depth at a place, NaN on land.
using TrueDepth = std::function<double(double x, double y)>;
// Degrees to the frame's metres.
using ToMetres = std::function<MetricPoint(const GeoPoint&)>;

// A straight line across the water along which the true crossings of every level are looked for.
struct Transect {
    MetricPoint from;
    MetricPoint to;
};

struct IsobathQuality {
    std::size_t lines = 0;
    double root_mean_square_m = 0.0;  // the true depth at the lines' points against their level
    std::size_t true_crossings = 0;   // where a level crosses a transect on the true bottom
    double crossings_drawn_share = 0; // of those, the share a line of that level crosses nearby
    double unmeasured_length_share =
        0;                       // of the lines' length, the share farther than the limit from a sounding
    double on_land_m = 0.0;      // length of line drawn where the true bottom is land
    std::size_t short_rings = 0; // closed lines shorter than short_ring_m
};

inline constexpr double crossing_tolerance_m = 5.0;
inline constexpr double unmeasured_beyond_m = 50.0;
inline constexpr double short_ring_m = 60.0;

IsobathQuality isobath_quality(const IsobathSet& isobaths, const ToMetres& to_metres, const TrueDepth& truth,
                               const std::vector<Transect>& transects,
                               const std::vector<MetricPoint>& soundings);

} // namespace orvenil::bench
