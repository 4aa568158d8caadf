/*
 * Triangulates the soundings and blanks the grid cells under each triangle with too long an edge.
 * blank_wide_triangles picks the triangles; blank_triangle narrows the work to the cells of the
 * bounding box through centre_span and tests each centre with side_of. Cells outside the wide
 * triangles keep their values, those beyond the outline of the soundings included. The points and
 * the grid must be in the same metric frame, and the cells must number rows times columns.
 */
#include "contours/gap_mask.h"

#include "contours/gdal_support.h"

#include <gdal_alg.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace orvenil {

namespace {

// The triangulation is GDAL's allocation and goes back through GDAL's own function, also on a
// cancelled return.
struct TriangulationDeleter {
    void operator()(GDALTriangulation* triangulation) const { GDALTriangulationFree(triangulation); }
};

struct Corner {
    double x;
    double y;
};

// Left squared, to be compared with the square of the largest gap without a root for every edge.
double squared_length(const Corner& a, const Corner& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Twice the signed area of a, b, p: which side of the line a-b the point p lies on.
double side_of(const Corner& a, const Corner& b, double px, double py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// The first and last index (inclusive) of the cell centres between two coordinates, clamped to the grid.
bool centre_span(double low, double high, double origin, double cell, std::size_t count, std::size_t& first,
                 std::size_t& last) {
    // Centre i lies at origin + (i + 0.5) * cell, hence the half taken off. With origin 0 and cell
    // 10, the span 12 to 37 gives 0.7 and 3.2, so cells 1 to 3, whose centres are 15, 25 and 35.
    const double first_index = std::ceil((low - origin) / cell - 0.5);
    const double last_index = std::floor((high - origin) / cell - 0.5);
    // Tested while still in doubles, since a negative index cannot be cast to an unsigned one. A
    // span between two centres is empty too: 16 to 24 gives first 2 and last 1.
    if (last_index < 0.0 || first_index > static_cast<double>(count) - 1.0 || first_index > last_index) {
        return false;
    }
    first = static_cast<std::size_t>(std::max(first_index, 0.0));
    last = static_cast<std::size_t>(std::min(last_index, static_cast<double>(count) - 1.0));
    return true;
}

void blank_triangle(const Corner (&corners)[3], const MetricGrid& grid, std::vector<float>& cells) {
    std::size_t first_column = 0, last_column = 0, first_row = 0, last_row = 0;
    const auto [min_x, max_x] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
    const auto [min_y, max_y] = std::minmax({corners[0].y, corners[1].y, corners[2].y});
    if (!centre_span(min_x, max_x, grid.west_m, grid.cell_m, grid.columns, first_column, last_column) ||
        !centre_span(min_y, max_y, grid.south_m, grid.cell_m, grid.rows, first_row, last_row)) {
        return;
    }
    // The corners may run either way round. Multiplying by this sign makes all three side tests
    // non-negative inside the triangle in both cases; a centre on an edge gives 0 and counts as
    // inside.
    const double orientation =
        side_of(corners[0], corners[1], corners[2].x, corners[2].y) >= 0.0 ? 1.0 : -1.0;
    constexpr float blank = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t row = first_row; row <= last_row; ++row) {
        const double y = grid.south_m + (static_cast<double>(row) + 0.5) * grid.cell_m;
        for (std::size_t column = first_column; column <= last_column; ++column) {
            const double x = grid.west_m + (static_cast<double>(column) + 0.5) * grid.cell_m;
            if (orientation * side_of(corners[0], corners[1], x, y) >= 0.0 &&
                orientation * side_of(corners[1], corners[2], x, y) >= 0.0 &&
                orientation * side_of(corners[2], corners[0], x, y) >= 0.0) {
                cells[row * grid.columns + column] = blank;
            }
        }
    }
}

} // namespace

bool blank_wide_triangles(const SoundingCloud& points, double largest_gap_m, const MetricGrid& grid,
                          std::vector<float>& cells, const std::atomic<bool>* cancel) {
    // Stands before the triangulation, so that throw_last reports this call's message and not an
    // earlier one.
    gdal_support::QuietErrors quiet;
    const std::unique_ptr<GDALTriangulation, TriangulationDeleter> triangulation(
        GDALTriangulationCreateDelaunay(static_cast<int>(points.size()), points.x.data(), points.y.data()));
    if (!triangulation) {
        gdal_support::QuietErrors::throw_last("GDAL: не удалось построить триангуляцию");
    }
    const double longest_squared = largest_gap_m * largest_gap_m;
    for (int facet = 0; facet < triangulation->nFacets; ++facet) {
        // Looked at on the first facet and then every 4096th. Cells blanked before a cancel stay
        // blank, so the grid is half done when false comes back.
        if (facet % 4096 == 0 && gdal_support::is_cancelled(cancel)) {
            return false;
        }
        // A facet holds indices into the arrays given to GDAL, which are the indices of the
        // soundings.
        const int* vertices = triangulation->pasFacets[facet].anVertexIdx;
        const Corner corners[3] = {{points.x[vertices[0]], points.y[vertices[0]]},
                                   {points.x[vertices[1]], points.y[vertices[1]]},
                                   {points.x[vertices[2]], points.y[vertices[2]]}};
        // One edge over the limit is enough; an edge of exactly the largest gap still counts as
        // measured.
        if (squared_length(corners[0], corners[1]) > longest_squared ||
            squared_length(corners[1], corners[2]) > longest_squared ||
            squared_length(corners[2], corners[0]) > longest_squared) {
            blank_triangle(corners, grid, cells);
        }
    }
    return true;
}

} // namespace orvenil
