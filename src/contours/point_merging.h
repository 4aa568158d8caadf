#pragma once

// Points closer together than the grid can show are merged before the triangulation, which is the costly part
// of the surface (GDAL's Delaunay triangulation takes 11 to 14 microseconds per place here, whatever the
// places' layout). Merging also settles duplicates: one place measured twice becomes one point with the mean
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
// beyond largest_square_m: the places of neighbouring squares, covered by soundings or crossed by a track,
// lie up to 1.4 sides apart, and once that nears the largest gap the surface would fall apart into blank
// triangles. Detail is given up before that.
MergedPoints merge_close_points(const SoundingCloud& cloud, double first_square_m, double largest_square_m,
                                std::size_t max_points);

} // namespace orvenil
