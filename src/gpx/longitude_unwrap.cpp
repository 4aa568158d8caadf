/*
 * Cuts the circle at the widest gap between neighbouring longitudes and shifts values by whole
 * turns, so the order of the caller's list stays as it was.
 */
#include "gpx/longitude_unwrap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvenil {

void unwrap_longitudes(std::span<double> longitudes) {
    if (longitudes.size() < 2) {
        return;
    }
    const auto [west, east] = std::minmax_element(longitudes.begin(), longitudes.end());
    // Within half the circle the widest empty stretch is the one around the back of the Earth.
    if (*east - *west <= 180.0) {
        return;
    }
    std::vector<double> sorted(longitudes.begin(), longitudes.end());
    std::sort(sorted.begin(), sorted.end());
    // The gap across ±180° is the starting candidate; if none is strictly wider, the index stays
    // at the size and nothing moves.
    double widest = sorted.front() + 360.0 - sorted.back();
    std::size_t before_widest = sorted.size();
    for (std::size_t index = 0; index + 1 < sorted.size(); ++index) {
        const double gap = sorted[index + 1] - sorted[index];
        if (gap > widest) {
            widest = gap;
            before_widest = index;
        }
    }
    if (before_widest == sorted.size()) {
        return;
    }
    const double cut = sorted[before_widest];
    // For -179.9, -179.8 and 179.9 the cut is -179.8 and the middle 180.05, so 179.9 becomes
    // -180.1 and the others stay.
    const double middle = (sorted[before_widest + 1] + cut + 360.0) / 2.0;
    const double back = middle > 180.0 ? 360.0 : 0.0;
    for (double& lon : longitudes) {
        lon += (lon <= cut ? 360.0 : 0.0) - back;
    }
}

// 180.1 gives -179.9.
double wrapped_longitude(double longitude) {
    return std::remainder(longitude, 360.0);
}

} // namespace orvenil
