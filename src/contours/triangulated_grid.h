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

// The gap a survey bridges when none is given: this many times its track spacing where it lies (see
// grid_over_triangles). Between parallel tracks a triangle is about one spacing wide, so a bay wider than
// three spacings stays blank, while the wider triangles between the loops of a wandering boat or along the
// banks of a zig-zag are kept.
inline constexpr double auto_gap_share_of_median = 2.5;

struct TriangleSurface {
    // The gap the painted water was cut at: the one given, or the survey's own where it lies, whose median
    // and range (by area, the 5th to the 95th percentile) these are.
    double largest_gap_m = 0.0;
    double least_gap_m = 0.0;
    double most_gap_m = 0.0;
    double track_spacing_m = 0.0; // the median spacing of the tracks over the painted water, by area
    double blank_share = 0.0;     // of the triangulated area, the share left blank as wider than its gap
    MetricGrid grid;
    std::vector<float> cells; // row after row from the south, NaN where blank
    // How far apart the soundings are where each painted cell lies (the width of the triangle that painted
    // it), NaN where blank.
    std::vector<float> spacing_cells;

    // Water too long for one grid of the cell it wants (a river) is painted in parts: `grid` is the part with
    // the most painted cells, the others follow. Neighbouring parts share a row or column of cells.
    struct Part {
        MetricGrid grid;
        std::vector<float> cells;
        std::vector<float> spacing_cells;
    };
    std::vector<Part> more_parts;
};

// The grid over the whole survey, and, where its side's bound made its cells coarser than the water wants,
// the cell the water wants and the side a part may have (0 when one grid serves).
struct GridPlan {
    MetricGrid whole;
    double part_cell_m = 0.0;
    std::size_t part_side = 0;
};

// Chooses the grid once the painted water is known: its area in square metres.
using GridPlanner = std::function<GridPlan(double painted_area_m2)>;

// No more parts than this: beyond, the whole grid of coarser cells is painted instead.
inline constexpr std::size_t most_grid_parts = 16;

// The depths of the grid's cells over a Delaunay triangulation of the places (thinned tracks, see
// track_thinning.h). A triangle's track spacing is the typical width of the triangles of its part of the
// survey (squares split in four while they hold many triangles), at least `least_spacing_m` (the stretch one
// place stands for). A triangle wider than its gap stays blank: the given largest gap, or
// auto_gap_share_of_median times its spacing, so that a dense cove and open water crossed now and then are
// each painted between their own tracks. A cell centre on the edge of a wide triangle is blank. Throws
// gdal_support::GdalFailure when the triangulation fails. Returns false when cancelled.
bool grid_over_triangles(const SoundingCloud& places, std::optional<double> largest_gap_m,
                         double least_spacing_m, const GridPlanner& plan_grid, TriangleSurface& surface,
                         const std::atomic<bool>* cancel);

} // namespace orvenil
