#include "contours/triangulated_grid.h"

#include "contours/gdal_support.h"

#include <gdal_alg.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace orvenil {

namespace {

// A cell centre this little outside a triangle (in barycentric terms) still counts as inside, as in GDAL's
// own linear grid, so that rounding leaves no holes along the edges the triangles share.
constexpr double inside_tolerance = 1e-10;
constexpr int cancel_check_every = 4096;

struct TriangulationDeleter {
    void operator()(GDALTriangulation* triangulation) const { GDALTriangulationFree(triangulation); }
};
using Triangulation = std::unique_ptr<GDALTriangulation, TriangulationDeleter>;

struct Corner {
    double x;
    double y;
};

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
    const double first_index = std::ceil((low - origin) / cell - 0.5);
    const double last_index = std::floor((high - origin) / cell - 0.5);
    if (last_index < 0.0 || first_index > static_cast<double>(count) - 1.0 || first_index > last_index) {
        return false;
    }
    first = static_cast<std::size_t>(std::max(first_index, 0.0));
    last = static_cast<std::size_t>(std::min(last_index, static_cast<double>(count) - 1.0));
    return true;
}

// The cells whose centres lie within the bounding box of a triangle.
struct CellBox {
    std::size_t first_column = 0;
    std::size_t last_column = 0;
    std::size_t first_row = 0;
    std::size_t last_row = 0;

    bool cover(const Corner (&corners)[3], const MetricGrid& grid) {
        const auto [min_x, max_x] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
        const auto [min_y, max_y] = std::minmax({corners[0].y, corners[1].y, corners[2].y});
        return centre_span(min_x, max_x, grid.west_m, grid.cell_m, grid.columns, first_column, last_column) &&
               centre_span(min_y, max_y, grid.south_m, grid.cell_m, grid.rows, first_row, last_row);
    }
};

double centre_x(const MetricGrid& grid, std::size_t column) {
    return grid.west_m + (static_cast<double>(column) + 0.5) * grid.cell_m;
}

double centre_y(const MetricGrid& grid, std::size_t row) {
    return grid.south_m + (static_cast<double>(row) + 0.5) * grid.cell_m;
}

// The depth interpolated linearly over one triangle (GDAL's barycentric coordinates) in every cell whose
// centre lies in it. A triangle too flat for coordinates fills nothing: its neighbours cover its edges.
void fill_triangle(const GDALTriangulation& triangulation, int facet, const Corner (&corners)[3],
                   const double (&depths)[3], const MetricGrid& grid, std::vector<float>& cells) {
    CellBox box;
    if (!box.cover(corners, grid)) {
        return;
    }
    for (std::size_t row = box.first_row; row <= box.last_row; ++row) {
        const double y = centre_y(grid, row);
        for (std::size_t column = box.first_column; column <= box.last_column; ++column) {
            double weights[3];
            if (GDALTriangulationComputeBarycentricCoordinates(&triangulation, facet, centre_x(grid, column),
                                                               y, &weights[0], &weights[1], &weights[2]) &&
                weights[0] >= -inside_tolerance && weights[1] >= -inside_tolerance &&
                weights[2] >= -inside_tolerance) {
                cells[row * grid.columns + column] = static_cast<float>(
                    weights[0] * depths[0] + weights[1] * depths[1] + weights[2] * depths[2]);
            }
        }
    }
}

// Blanks every cell whose centre lies in the triangle, edges included.
void blank_triangle(const Corner (&corners)[3], const MetricGrid& grid, std::vector<float>& cells) {
    CellBox box;
    if (!box.cover(corners, grid)) {
        return;
    }
    const double orientation =
        side_of(corners[0], corners[1], corners[2].x, corners[2].y) >= 0.0 ? 1.0 : -1.0;
    constexpr float blank = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t row = box.first_row; row <= box.last_row; ++row) {
        const double y = centre_y(grid, row);
        for (std::size_t column = box.first_column; column <= box.last_column; ++column) {
            const double x = centre_x(grid, column);
            if (orientation * side_of(corners[0], corners[1], x, y) >= 0.0 &&
                orientation * side_of(corners[1], corners[2], x, y) >= 0.0 &&
                orientation * side_of(corners[2], corners[0], x, y) >= 0.0) {
                cells[row * grid.columns + column] = blank;
            }
        }
    }
}

Triangulation triangulate(const SoundingCloud& places) {
    Triangulation triangulation(
        GDALTriangulationCreateDelaunay(static_cast<int>(places.size()), places.x.data(), places.y.data()));
    if (!triangulation || !GDALTriangulationComputeBarycentricCoefficients(
                              triangulation.get(), places.x.data(), places.y.data())) {
        gdal_support::QuietErrors::throw_last("GDAL: не удалось построить триангуляцию");
    }
    return triangulation;
}

} // namespace

bool grid_over_triangles(const SoundingCloud& places, double largest_gap_m, const MetricGrid& grid,
                         std::vector<float>& cells, const std::atomic<bool>* cancel) {
    gdal_support::QuietErrors quiet;
    const Triangulation triangulation = triangulate(places);
    cells.assign(grid.columns * grid.rows, std::numeric_limits<float>::quiet_NaN());
    const double longest_squared = largest_gap_m * largest_gap_m;
    // Wide triangles are blanked after all the others are filled, so that a cell centre on an edge a wide
    // triangle shares with a narrow one stays blank.
    std::vector<int> wide;
    for (int facet = 0; facet < triangulation->nFacets; ++facet) {
        if (facet % cancel_check_every == 0 && gdal_support::is_cancelled(cancel)) {
            return false;
        }
        const int* vertices = triangulation->pasFacets[facet].anVertexIdx;
        const Corner corners[3] = {{places.x[vertices[0]], places.y[vertices[0]]},
                                   {places.x[vertices[1]], places.y[vertices[1]]},
                                   {places.x[vertices[2]], places.y[vertices[2]]}};
        if (squared_length(corners[0], corners[1]) > longest_squared ||
            squared_length(corners[1], corners[2]) > longest_squared ||
            squared_length(corners[2], corners[0]) > longest_squared) {
            wide.push_back(facet);
            continue;
        }
        const double depths[3] = {places.depth[vertices[0]], places.depth[vertices[1]],
                                  places.depth[vertices[2]]};
        fill_triangle(*triangulation, facet, corners, depths, grid, cells);
    }
    for (int facet : wide) {
        const int* vertices = triangulation->pasFacets[facet].anVertexIdx;
        const Corner corners[3] = {{places.x[vertices[0]], places.y[vertices[0]]},
                                   {places.x[vertices[1]], places.y[vertices[1]]},
                                   {places.x[vertices[2]], places.y[vertices[2]]}};
        blank_triangle(corners, grid, cells);
    }
    return !gdal_support::is_cancelled(cancel);
}

} // namespace orvenil
