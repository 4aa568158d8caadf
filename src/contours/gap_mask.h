#pragma once

// Where nobody measured, the surface stays blank: every triangle of the Delaunay triangulation (GDAL's) with
// an edge longer than the largest gap is cut out of the grid, so that the surface never bridges a bay the
// boat never entered.

#include "contours/sounding_cloud.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace orvenil {

// A grid in the local metric frame: its south-west corner, cell side and size.
struct MetricGrid {
    double west_m = 0.0;
    double south_m = 0.0;
    double cell_m = 0.0;
    std::size_t columns = 0;
    std::size_t rows = 0;
};

// Sets to NaN every cell (row after row from the south) whose centre lies in a wide triangle, edges included.
// Throws gdal_support::GdalFailure when the triangulation fails. Returns false when cancelled.
bool blank_wide_triangles(const SoundingCloud& points, double largest_gap_m, const MetricGrid& grid,
                          std::vector<float>& cells, const std::atomic<bool>* cancel);

} // namespace orvenil
