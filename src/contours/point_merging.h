#pragma once

// Points closer together than the grid can show are merged before the triangulation, which is the costly part
// of the surface (GDAL's Delaunay triangulation takes about 16 microseconds per point here, and the surface
// needs it twice). Merging also settles duplicates: one place measured twice becomes one point with the mean
// depth.

#include "contours/sounding_cloud.h"

#include <cstddef>

namespace orvenil {

struct MergedPoints {
    SoundingCloud points; // mean position and mean depth of each occupied square
    double square_m = 0.0;
};

// Merges the points (positions in metres) that share a square of side first_square_m, aligned on the points'
// south-west corner. When that leaves more than max_points, the square grows until no more remain, but never
// beyond largest_square_m: merged places of neighbouring squares may lie up to 2.8 sides apart, and once that
// passes the largest gap the surface would fall apart into blank triangles. Detail is kept over time.
MergedPoints merge_close_points(const SoundingCloud& cloud, double first_square_m, double largest_square_m,
                                std::size_t max_points);

} // namespace orvenil
