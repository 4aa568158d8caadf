#include "contours/triangulated_grid.h"

#include "contours/cancel_flag.h"
#include "contours/gdal_support.h"

#include <gdal_alg.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace orvenil {

namespace {

// A cell centre this little outside a triangle (in barycentric terms) still counts as inside, as in GDAL's
// own linear grid, so that rounding leaves no holes along the edges the triangles share.
constexpr double inside_tolerance = 1e-10;
constexpr int cancel_check_every = 4096;
constexpr double outlier_share_of_median = 10.0;
// A triangle whose area is no more than this share of its longest edge squared lies on one line.
constexpr double flat_triangle_share = 1e-9;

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

struct Facet {
    Corner corners[3];
    double depths[3];
};

Facet facet_of(const GDALTriangulation& triangulation, int index, const SoundingCloud& places) {
    const int* vertices = triangulation.pasFacets[index].anVertexIdx;
    Facet facet;
    for (int corner = 0; corner < 3; ++corner) {
        const auto vertex = static_cast<std::size_t>(vertices[corner]);
        facet.corners[corner] = {places.x[vertex], places.y[vertex]};
        facet.depths[corner] = places.depth[vertex];
    }
    return facet;
}

// How wide a triangle is: its longest edge.
double width_of(const Corner (&corners)[3]) {
    return std::sqrt(std::max({squared_length(corners[0], corners[1]), squared_length(corners[1], corners[2]),
                               squared_length(corners[2], corners[0])}));
}

double area_of(const Corner (&corners)[3]) {
    return std::abs(side_of(corners[0], corners[1], corners[2].x, corners[2].y)) / 2.0;
}

double median_of(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The width that half the survey's water lies in narrower triangles of: the median width by area. Triangles
// wider than outlier_share_of_median times the plain median are left out of it: the water between two parts
// of a reservoir, or around a bay, must not set the gap that decides whether it is bridged.
double typical_width(const std::vector<double>& widths, const std::vector<double>& areas) {
    const double limit = outlier_share_of_median * median_of(widths);
    std::vector<std::pair<double, double>> by_width;
    double total = 0.0;
    for (std::size_t facet = 0; facet < widths.size(); ++facet) {
        if (widths[facet] <= limit) {
            by_width.emplace_back(widths[facet], areas[facet]);
            total += areas[facet];
        }
    }
    std::sort(by_width.begin(), by_width.end());
    double area = 0.0;
    for (const auto& [width, facet_area] : by_width) {
        area += facet_area;
        if (area >= total / 2.0) {
            return width;
        }
    }
    return by_width.empty() ? 0.0 : by_width.back().first;
}

std::vector<double> widths_of(const GDALTriangulation& triangulation, const SoundingCloud& places,
                              std::vector<double>& areas) {
    std::vector<double> widths(static_cast<std::size_t>(triangulation.nFacets));
    areas.resize(widths.size());
    for (int facet = 0; facet < triangulation.nFacets; ++facet) {
        const Facet triangle = facet_of(triangulation, facet, places);
        widths[static_cast<std::size_t>(facet)] = width_of(triangle.corners);
        areas[static_cast<std::size_t>(facet)] = area_of(triangle.corners);
    }
    return widths;
}

} // namespace

double track_spacing_of(const SoundingCloud& places) {
    gdal_support::QuietErrors quiet;
    const Triangulation triangulation = triangulate(places);
    std::vector<double> areas;
    const std::vector<double> widths = widths_of(*triangulation, places, areas);
    return widths.empty() ? 0.0 : typical_width(widths, areas);
}

bool grid_over_triangles(const SoundingCloud& places, std::optional<double> largest_gap_m,
                         const GridPlanner& plan_grid, TriangleSurface& surface,
                         const std::atomic<bool>* cancel) {
    gdal_support::QuietErrors quiet;
    const Triangulation triangulation = triangulate(places);
    const int facets = triangulation->nFacets;
    std::vector<double> areas;
    const std::vector<double> widths = widths_of(*triangulation, places, areas);
    if (is_cancelled(cancel)) {
        return false;
    }
    surface.track_spacing_m = widths.empty() ? 0.0 : typical_width(widths, areas);
    surface.largest_gap_m =
        largest_gap_m ? *largest_gap_m : auto_gap_share_of_median * surface.track_spacing_m;
    double painted_area = 0.0;
    for (int facet = 0; facet < facets; ++facet) {
        if (widths[static_cast<std::size_t>(facet)] <= surface.largest_gap_m) {
            painted_area += areas[static_cast<std::size_t>(facet)];
        }
    }
    surface.grid = plan_grid(painted_area);
    const MetricGrid& grid = surface.grid;
    std::vector<float>& cells = surface.cells;
    cells.assign(grid.columns * grid.rows, std::numeric_limits<float>::quiet_NaN());
    // Wide triangles are blanked after all the others are filled, so that a cell centre on an edge a wide
    // triangle shares with a narrow one stays blank.
    std::vector<int> wide;
    for (int facet = 0; facet < facets; ++facet) {
        if (facet % cancel_check_every == 0 && is_cancelled(cancel)) {
            return false;
        }
        if (widths[static_cast<std::size_t>(facet)] > surface.largest_gap_m) {
            wide.push_back(facet);
            continue;
        }
        // A triangle of three places on one line has no inside: GDAL still gives it coordinates, which would
        // paint the cells beyond the line.
        const double width = widths[static_cast<std::size_t>(facet)];
        if (areas[static_cast<std::size_t>(facet)] <= flat_triangle_share * width * width) {
            continue;
        }
        const Facet triangle = facet_of(*triangulation, facet, places);
        fill_triangle(*triangulation, facet, triangle.corners, triangle.depths, grid, cells);
    }
    for (int facet : wide) {
        blank_triangle(facet_of(*triangulation, facet, places).corners, grid, cells);
    }
    return !is_cancelled(cancel);
}

} // namespace orvenil
