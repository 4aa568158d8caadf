#include "contours/triangulated_grid.h"

#include "contours/cancel_flag.h"
#include "contours/gdal_support.h"

#include <gdal_alg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace orvenil {

namespace {

// A cell centre this little outside a triangle (in barycentric terms) still counts as inside, as in GDAL's
// own linear grid, so that rounding leaves no holes along the edges the triangles share.
constexpr double inside_tolerance = 1e-10;
constexpr int cancel_check_every = 4096;
// A triangle whose area is no more than this share of its longest edge squared lies on one line.
constexpr double flat_triangle_share = 1e-9;
constexpr double outlier_share_of_median = 10.0;
// The parts of the survey whose own spacing their triangles take (see spacing_of_parts).
constexpr std::size_t tile_facets = 8000;
constexpr std::size_t least_tile_facets = 800;
constexpr double smallest_tile_m = 1.0;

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

// The width that half the water of these triangles lies in narrower triangles of: the median width by area.
// Triangles wider than outlier_share_of_median times the plain median are left out of it: the water out over
// a bay, or between two parts of a reservoir, must not set the gap that decides whether it is bridged.
double typical_width(const std::vector<double>& widths, const std::vector<double>& areas,
                     const std::vector<std::uint32_t>& facets) {
    std::vector<double> counted;
    counted.reserve(facets.size());
    for (std::uint32_t facet : facets) {
        counted.push_back(widths[facet]);
    }
    const double limit = outlier_share_of_median * median_of(std::move(counted));
    std::vector<std::pair<double, double>> by_width;
    double total = 0.0;
    for (std::uint32_t facet : facets) {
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

struct Box {
    double west, south, side;
};

// The tracks' spacing where each triangle lies: the typical width of the triangles of its part of the survey.
// The parts are squares split in four while they hold more than tile_facets triangles, so that a densely
// sounded cove gets small parts of its own and open water crossed now and then large ones; a part with fewer
// than least_tile_facets takes its parent's width.
void spacing_of_parts(const Box& box, std::vector<std::uint32_t>& facets, double parent_width,
                      const std::vector<double>& widths, const std::vector<double>& areas,
                      const std::vector<Corner>& centroids, std::vector<double>& spacings) {
    const double width =
        facets.size() >= least_tile_facets ? typical_width(widths, areas, facets) : parent_width;
    if (facets.size() <= tile_facets || box.side <= smallest_tile_m) {
        for (std::uint32_t facet : facets) {
            spacings[facet] = width;
        }
        return;
    }
    const double half = box.side / 2.0;
    std::vector<std::uint32_t> quarters[4];
    for (std::uint32_t facet : facets) {
        const int east = centroids[facet].x >= box.west + half ? 1 : 0;
        const int north = centroids[facet].y >= box.south + half ? 2 : 0;
        quarters[east + north].push_back(facet);
    }
    facets.clear();
    facets.shrink_to_fit();
    for (int quarter = 0; quarter < 4; ++quarter) {
        const Box part{box.west + (quarter & 1 ? half : 0.0), box.south + (quarter & 2 ? half : 0.0), half};
        spacing_of_parts(part, quarters[quarter], width, widths, areas, centroids, spacings);
    }
}

struct FacetMeasures {
    std::vector<double> widths;
    std::vector<double> areas;
    std::vector<double> spacings;
};

FacetMeasures measure_facets(const GDALTriangulation& triangulation, const SoundingCloud& places,
                             double least_spacing_m) {
    FacetMeasures measures;
    const auto facets = static_cast<std::size_t>(triangulation.nFacets);
    measures.widths.resize(facets);
    measures.areas.resize(facets);
    std::vector<Corner> centroids(facets);
    for (std::size_t facet = 0; facet < facets; ++facet) {
        const Facet triangle = facet_of(triangulation, static_cast<int>(facet), places);
        measures.widths[facet] = width_of(triangle.corners);
        measures.areas[facet] = area_of(triangle.corners);
        centroids[facet] = {(triangle.corners[0].x + triangle.corners[1].x + triangle.corners[2].x) / 3.0,
                            (triangle.corners[0].y + triangle.corners[1].y + triangle.corners[2].y) / 3.0};
    }
    measures.spacings.assign(facets, 0.0);
    if (facets == 0) {
        return measures;
    }
    const auto [west, east] = std::minmax_element(places.x.begin(), places.x.end());
    const auto [south, north] = std::minmax_element(places.y.begin(), places.y.end());
    const Box whole{*west, *south, std::max({*east - *west, *north - *south, smallest_tile_m})};
    std::vector<std::uint32_t> all(facets);
    for (std::size_t facet = 0; facet < facets; ++facet) {
        all[facet] = static_cast<std::uint32_t>(facet);
    }
    const double survey_width = typical_width(measures.widths, measures.areas, all);
    spacing_of_parts(whole, all, survey_width, measures.widths, measures.areas, centroids, measures.spacings);
    for (double& spacing : measures.spacings) {
        spacing = std::max(spacing, least_spacing_m);
    }
    return measures;
}

// The value below which this share of the area lies, over (value, area) pairs.
double area_quantile(std::vector<std::pair<double, double>> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    double total = 0.0;
    for (const auto& value : values) {
        total += value.second;
    }
    double area = 0.0;
    for (const auto& [value, value_area] : values) {
        area += value_area;
        if (area >= share * total) {
            return value;
        }
    }
    return values.back().first;
}

constexpr double gap_range_low_share = 0.05;
constexpr double gap_range_high_share = 0.95;

// The gap of each facet (NaN where it has none: blank) and the surface's figures of them.
std::vector<double> facet_gaps(const FacetMeasures& measures, std::optional<double> largest_gap_m,
                               TriangleSurface& surface, double& painted_area) {
    const std::size_t facets = measures.widths.size();
    std::vector<double> gaps(facets, std::numeric_limits<double>::quiet_NaN());
    std::vector<std::pair<double, double>> painted_gaps;
    std::vector<std::pair<double, double>> painted_spacings;
    double total_area = 0.0;
    painted_area = 0.0;
    for (std::size_t facet = 0; facet < facets; ++facet) {
        const double spacing = measures.spacings[facet];
        if (largest_gap_m) {
            gaps[facet] = *largest_gap_m;
        } else if (!std::isnan(spacing)) {
            gaps[facet] = auto_gap_share_of_median * spacing;
        }
        total_area += measures.areas[facet];
        if (measures.widths[facet] <= gaps[facet]) {
            painted_area += measures.areas[facet];
            painted_gaps.emplace_back(gaps[facet], measures.areas[facet]);
            if (!std::isnan(spacing)) {
                painted_spacings.emplace_back(spacing, measures.areas[facet]);
            }
        }
    }
    surface.largest_gap_m = largest_gap_m ? *largest_gap_m : area_quantile(painted_gaps, 0.5);
    surface.least_gap_m = largest_gap_m ? *largest_gap_m : area_quantile(painted_gaps, gap_range_low_share);
    surface.most_gap_m = largest_gap_m ? *largest_gap_m : area_quantile(painted_gaps, gap_range_high_share);
    surface.track_spacing_m = area_quantile(painted_spacings, 0.5);
    surface.blank_share = total_area > 0.0 ? 1.0 - painted_area / total_area : 0.0;
    return gaps;
}

// How far apart the soundings were under a triangle of this width between places `stride` apart along their
// tracks: a triangle between two tracks is as wide as the tracks' spacing and the stride together, and the
// thinning must not make the soundings look sparser than they were (their rings would go as noise). Never
// less than half the width.
double soundings_apart(double width, double stride) {
    return std::sqrt(std::max(width * width - stride * stride, 0.25 * width * width));
}

// Paints the spacing of a facet into the cells it filled (those whose depth it set).
void fill_spacing(const Corner (&corners)[3], float spacing, const MetricGrid& grid,
                  const std::vector<float>& cells, std::vector<float>& spacing_cells) {
    CellBox box;
    if (!box.cover(corners, grid)) {
        return;
    }
    for (std::size_t row = box.first_row; row <= box.last_row; ++row) {
        for (std::size_t column = box.first_column; column <= box.last_column; ++column) {
            const std::size_t cell = row * grid.columns + column;
            if (!std::isnan(cells[cell]) && std::isnan(spacing_cells[cell])) {
                spacing_cells[cell] = spacing;
            }
        }
    }
}

} // namespace

namespace {

// The parts of the plan that painted triangles reach: squares of part_side cells, each sharing its last row
// and column with the next, over the whole grid's corner. Only the whole grid when one serves or too many
// parts would be needed.
std::vector<MetricGrid> grids_to_paint(const GridPlan& plan, const GDALTriangulation& triangulation,
                                       const SoundingCloud& places, const std::vector<double>& widths,
                                       const std::vector<double>& gaps) {
    if (plan.part_cell_m <= 0.0 || plan.part_side < 2) {
        return {plan.whole};
    }
    const double step = static_cast<double>(plan.part_side - 1) * plan.part_cell_m;
    const auto columns = static_cast<std::size_t>(
        std::ceil(static_cast<double>(plan.whole.columns) * plan.whole.cell_m / step));
    const auto rows =
        static_cast<std::size_t>(std::ceil(static_cast<double>(plan.whole.rows) * plan.whole.cell_m / step));
    std::vector<char> reached(columns * rows, 0);
    const auto part_of = [step](double value, double origin, std::size_t count) {
        const double index = std::floor((value - origin) / step);
        return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(count - 1)));
    };
    for (int facet = 0; facet < triangulation.nFacets; ++facet) {
        if (!(widths[static_cast<std::size_t>(facet)] <= gaps[static_cast<std::size_t>(facet)])) {
            continue;
        }
        const Facet triangle = facet_of(triangulation, facet, places);
        const auto [west, east] =
            std::minmax({triangle.corners[0].x, triangle.corners[1].x, triangle.corners[2].x});
        const auto [south, north] =
            std::minmax({triangle.corners[0].y, triangle.corners[1].y, triangle.corners[2].y});
        for (std::size_t row = part_of(south, plan.whole.south_m, rows);
             row <= part_of(north, plan.whole.south_m, rows); ++row) {
            for (std::size_t column = part_of(west, plan.whole.west_m, columns);
                 column <= part_of(east, plan.whole.west_m, columns); ++column) {
                reached[row * columns + column] = 1;
            }
        }
    }
    if (static_cast<std::size_t>(std::count(reached.begin(), reached.end(), 1)) > most_grid_parts) {
        return {plan.whole};
    }
    std::vector<MetricGrid> parts;
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            if (reached[row * columns + column]) {
                parts.push_back({plan.whole.west_m + static_cast<double>(column) * step,
                                 plan.whole.south_m + static_cast<double>(row) * step, plan.part_cell_m,
                                 plan.part_side, plan.part_side});
            }
        }
    }
    return parts;
}

// Paints one grid: the depths and spacings of the narrow triangles, then the wide ones blanked. False when
// cancelled.
bool paint(const GDALTriangulation& triangulation, const SoundingCloud& places, const FacetMeasures& measures,
           const std::vector<double>& gaps, double least_spacing_m, TriangleSurface::Part& part,
           const std::atomic<bool>* cancel) {
    const MetricGrid& grid = part.grid;
    constexpr float blank = std::numeric_limits<float>::quiet_NaN();
    part.cells.assign(grid.columns * grid.rows, blank);
    part.spacing_cells.assign(part.cells.size(), blank);
    // Wide triangles are blanked after all the others are filled, so that a cell centre on an edge a wide
    // triangle shares with a narrow one stays blank.
    std::vector<int> wide;
    for (int facet = 0; facet < triangulation.nFacets; ++facet) {
        if (facet % cancel_check_every == 0 && is_cancelled(cancel)) {
            return false;
        }
        const auto index = static_cast<std::size_t>(facet);
        const double width = measures.widths[index];
        if (!(width <= gaps[index])) {
            wide.push_back(facet);
            continue;
        }
        // A triangle of three places on one line has no inside: GDAL still gives it coordinates, which would
        // paint the cells beyond the line.
        if (measures.areas[index] <= flat_triangle_share * width * width) {
            continue;
        }
        const Facet triangle = facet_of(triangulation, facet, places);
        fill_triangle(triangulation, facet, triangle.corners, triangle.depths, grid, part.cells);
        // How far apart the soundings are right here: a hole crossed many times is sounded densely, and its
        // small rings are true.
        fill_spacing(triangle.corners, static_cast<float>(soundings_apart(width, least_spacing_m)), grid,
                     part.cells, part.spacing_cells);
    }
    for (int facet : wide) {
        const Facet triangle = facet_of(triangulation, facet, places);
        blank_triangle(triangle.corners, grid, part.cells);
        blank_triangle(triangle.corners, grid, part.spacing_cells);
    }
    return true;
}

std::size_t painted_cells(const TriangleSurface::Part& part) {
    return static_cast<std::size_t>(
        std::count_if(part.cells.begin(), part.cells.end(), [](float depth) { return !std::isnan(depth); }));
}

} // namespace

bool grid_over_triangles(const SoundingCloud& places, std::optional<double> largest_gap_m,
                         double least_spacing_m, const GridPlanner& plan_grid, TriangleSurface& surface,
                         const std::atomic<bool>* cancel) {
    gdal_support::QuietErrors quiet;
    const Triangulation triangulation = triangulate(places);
    const FacetMeasures measures = measure_facets(*triangulation, places, least_spacing_m);
    if (is_cancelled(cancel)) {
        return false;
    }
    double painted_area = 0.0;
    const std::vector<double> gaps = facet_gaps(measures, largest_gap_m, surface, painted_area);
    const GridPlan plan = plan_grid(painted_area);
    std::vector<TriangleSurface::Part> parts;
    for (const MetricGrid& grid : grids_to_paint(plan, *triangulation, places, measures.widths, gaps)) {
        parts.push_back({grid, {}, {}});
        if (!paint(*triangulation, places, measures, gaps, least_spacing_m, parts.back(), cancel)) {
            return false;
        }
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& a, const auto& b) { return painted_cells(a) > painted_cells(b); });
    surface.grid = parts.front().grid;
    surface.cells = std::move(parts.front().cells);
    surface.spacing_cells = std::move(parts.front().spacing_cells);
    surface.more_parts.assign(std::make_move_iterator(parts.begin() + 1),
                              std::make_move_iterator(parts.end()));
    return !is_cancelled(cancel);
}

} // namespace orvenil
