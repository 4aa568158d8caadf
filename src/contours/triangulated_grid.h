#pragma once

// The depth surface on a grid from one Delaunay triangulation of the places (GDAL's): every cell whose centre
// lies in a triangle takes the depth interpolated linearly over that triangle, and every triangle wider than
// the largest gap is cut out again, so that the surface never bridges a bay the boat never entered. Cells
// outside the hull of the places stay blank.

#include "contours/sounding_cloud.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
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

// The gap a survey bridges when none is given: this many times its track spacing (track_spacing_of). Between
// parallel tracks a triangle is about one spacing wide, so a bay wider than three spacings stays blank, while
// the wider triangles between the loops of a wandering boat or along the banks of a zig-zag are kept.
inline constexpr double auto_gap_share_of_median = 2.5;

struct TriangleSurface {
    double largest_gap_m = 0.0;   // the one given, or the survey's own
    double track_spacing_m = 0.0; // the median width of the triangles by area (see track_spacing_of)
    MetricGrid grid;
    std::vector<float> cells; // row after row from the south, NaN where blank
};

// How far apart the places' tracks run: the median width of their triangles by area, leaving out those ten
// times wider than the median by count (the water between two parts of a reservoir, a bay). Throws as
// grid_over_triangles.
double track_spacing_of(const SoundingCloud& places);

// Chooses the grid once the painted water is known: its area in square metres.
using GridPlanner = std::function<MetricGrid(double painted_area_m2)>;

// The depths of the grid's cells. A cell centre on the edge of a wide triangle is blank. Throws
// gdal_support::GdalFailure when the triangulation fails. Returns false when cancelled.
bool grid_over_triangles(const SoundingCloud& places, std::optional<double> largest_gap_m,
                         const GridPlanner& plan_grid, TriangleSurface& surface,
                         const std::atomic<bool>* cancel);

} // namespace orvenil
