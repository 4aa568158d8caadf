#pragma once

// The depth surface on a grid from one Delaunay triangulation of the places (GDAL's): every cell whose centre
// lies in a triangle takes the depth interpolated linearly over that triangle, and every triangle with an
// edge longer than the largest gap is cut out again, so that the surface never bridges a bay the boat never
// entered. Cells outside the hull of the places stay blank.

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

// The depths of the grid's cells, row after row from the south, NaN where blank. A cell centre on the edge of
// a wide triangle is blank. Throws gdal_support::GdalFailure when the triangulation fails. Returns false when
// cancelled.
bool grid_over_triangles(const SoundingCloud& places, double largest_gap_m, const MetricGrid& grid,
                         std::vector<float>& cells, const std::atomic<bool>* cancel);

} // namespace orvenil
