#include "contours/bottom_surface.h"

#include "contours/cancel_flag.h"
#include "contours/contour_messages.h"
#include "contours/far_fixes.h"
#include "contours/gdal_support.h"
#include "contours/local_projection.h"
#include "contours/point_merging.h"
#include "contours/sounding_cloud.h"
#include "contours/triangulated_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

namespace orvenil {

namespace {

// Depths closer than this count as equal: a sounder resolves centimetres at best.
constexpr double flat_tolerance_m = 0.001;
// Merging never widens beyond this share of the largest gap (see merge_close_points): places of diagonal
// neighbours then lie some 0.7 gaps apart, which leaves room for means off their squares' centres.
constexpr double largest_merge_share_of_gap = 0.5;
// Places all within this distance of one straight line span no area worth a surface.
constexpr double one_line_tolerance_m = 0.5;
constexpr double infinity = std::numeric_limits<double>::infinity();
// Places triangulated to learn a large survey's track spacing.
constexpr std::size_t gap_sample_size = 4000;

BottomSurface stopped(SurfaceStatus status, std::string message, const SoundingCounts& counts) {
    BottomSurface surface;
    surface.status = status;
    surface.message = std::move(message);
    surface.counts = counts;
    return surface;
}

struct Extent {
    double min_x;
    double max_x;
    double min_y;
    double max_y;

    double width() const { return max_x - min_x; }
    double height() const { return max_y - min_y; }
    double longer() const { return std::max(width(), height()); }
};

Extent extent_of(const SoundingCloud& cloud) {
    const auto [min_x, max_x] = std::minmax_element(cloud.x.begin(), cloud.x.end());
    const auto [min_y, max_y] = std::minmax_element(cloud.y.begin(), cloud.y.end());
    return {*min_x, *max_x, *min_y, *max_y};
}

// The grid over the extent, centred on it: the requested cell or, by default, the longer side split into
// cells_across, or finer where the soundings cover only a strip of their extent (a river): then the diameter
// of a circle as large as the painted water, split alike. Enlarged where a side would get more than
// max_grid_side cells.
MetricGrid plan_grid(const Extent& extent, const BottomSettings& settings, double painted_area_m2) {
    const double longer = extent.longer();
    const double across = static_cast<double>(settings.cells_across);
    const double painted_diameter = 2.0 * std::sqrt(painted_area_m2 / std::numbers::pi);
    double cell =
        settings.cell_size_m > 0.0 ? settings.cell_size_m : std::min(longer, painted_diameter) / across;
    cell = std::max(cell, longer / static_cast<double>(settings.max_grid_side - 1));
    MetricGrid grid;
    grid.cell_m = cell;
    grid.columns = static_cast<std::size_t>(extent.width() / cell) + 1;
    grid.rows = static_cast<std::size_t>(extent.height() / cell) + 1;
    grid.west_m = (extent.min_x + extent.max_x) / 2.0 - static_cast<double>(grid.columns) * cell / 2.0;
    grid.south_m = (extent.min_y + extent.max_y) / 2.0 - static_cast<double>(grid.rows) * cell / 2.0;
    return grid;
}

std::size_t farthest_from(const SoundingCloud& points, std::size_t from) {
    std::size_t farthest = from;
    double longest = 0.0;
    for (std::size_t index = 0; index < points.size(); ++index) {
        const double distance =
            std::hypot(points.x[index] - points.x[from], points.y[index] - points.y[from]);
        if (distance > longest) {
            longest = distance;
            farthest = index;
        }
    }
    return farthest;
}

// True when every point lies within one_line_tolerance_m of the line through the two points farthest apart.
bool on_one_line(const SoundingCloud& points) {
    const std::size_t end = farthest_from(points, farthest_from(points, 0));
    const std::size_t start = farthest_from(points, end);
    const double dx = points.x[end] - points.x[start];
    const double dy = points.y[end] - points.y[start];
    const double length = std::hypot(dx, dy);
    for (std::size_t index = 0; index < points.size(); ++index) {
        const double across =
            (dx * (points.y[index] - points.y[start]) - dy * (points.x[index] - points.x[start]));
        if (std::abs(across) > one_line_tolerance_m * length) {
            return false;
        }
    }
    return true;
}

DepthGrid depth_grid(const MetricGrid& grid, std::vector<float> cells, const LocalProjection& projection) {
    DepthGrid result;
    result.columns = grid.columns;
    result.rows = grid.rows;
    result.cell_size_m = grid.cell_m;
    result.west_m = grid.west_m;
    result.south_m = grid.south_m;
    result.centre_lon = projection.centre_lon();
    result.centre_lat = projection.centre_lat();
    double x[2] = {grid.west_m, grid.west_m + static_cast<double>(grid.columns) * grid.cell_m};
    double y[2] = {grid.south_m, grid.south_m + static_cast<double>(grid.rows) * grid.cell_m};
    projection.to_degrees(x, y);
    result.west = x[0];
    result.east = x[1];
    result.south = y[0];
    result.north = y[1];
    result.depths = std::move(cells);
    return result;
}

// The survey's own gap from the sample_size places nearest the middle of them (by their medians): a few
// thousand places tell the tracks' spacing as well as all of them, for a fraction of the triangulation. None
// when the sample lies on one line.
std::optional<double> sampled_gap(const SoundingCloud& places) {
    std::vector<double> scratch = places.x;
    std::nth_element(scratch.begin(), scratch.begin() + scratch.size() / 2, scratch.end());
    const double middle_x = scratch[scratch.size() / 2];
    scratch = places.y;
    std::nth_element(scratch.begin(), scratch.begin() + scratch.size() / 2, scratch.end());
    const double middle_y = scratch[scratch.size() / 2];
    std::vector<std::pair<double, std::size_t>> by_distance(places.size());
    for (std::size_t index = 0; index < places.size(); ++index) {
        by_distance[index] = {std::hypot(places.x[index] - middle_x, places.y[index] - middle_y), index};
    }
    const std::size_t count = std::min(gap_sample_size, by_distance.size());
    std::nth_element(by_distance.begin(), by_distance.begin() + static_cast<std::ptrdiff_t>(count - 1),
                     by_distance.end());
    SoundingCloud sample;
    for (std::size_t slot = 0; slot < count; ++slot) {
        const std::size_t index = by_distance[slot].second;
        sample.x.push_back(places.x[index]);
        sample.y.push_back(places.y[index]);
        sample.depth.push_back(places.depth[index]);
    }
    if (on_one_line(sample)) {
        return std::nullopt;
    }
    return auto_gap_share_of_median * track_spacing_of(sample);
}

LocalProjection centred_projection(SoundingCloud& cloud) {
    const Extent degrees = extent_of(cloud);
    LocalProjection projection((degrees.min_x + degrees.max_x) / 2.0, (degrees.min_y + degrees.max_y) / 2.0);
    projection.to_metres(cloud.x, cloud.y);
    return projection;
}

// The reach within which a depth is judged by its neighbours: the gap given, else the survey's own gap from a
// sample of it (spikes barely move the tracks' spacing), else, for a lone straight track, the whole survey.
double judging_gap(const SoundingCloud& cloud, const BottomSettings& settings) {
    if (settings.largest_gap_m) {
        return *settings.largest_gap_m;
    }
    if (cloud.size() >= 3) {
        if (const std::optional<double> sampled = sampled_gap(cloud); sampled && *sampled > 0.0) {
            return *sampled;
        }
    }
    return std::max(extent_of(cloud).longer(), 1.0);
}

std::optional<BottomSurface> surface_from(SoundingCloud& cloud, const BottomSettings& settings,
                                          SoundingCounts& counts, const std::atomic<bool>* cancel) {
    const LocalProjection projection = centred_projection(cloud);
    const std::size_t judged_points = cloud.size();
    const double judged_within_m = judging_gap(cloud, settings);
    const std::optional<JudgedDepths> judged = drop_spikes(cloud, judged_within_m, cancel);
    if (!judged || is_cancelled(cancel)) {
        return std::nullopt;
    }
    counts.dropped += judged->spikes + judged->lone;
    counts.used = cloud.size();
    if (cloud.size() < 3 && judged->lone > 0 && judged_points >= 3) {
        // Points each alone within the gap: every triangle between them would be wider than it.
        BottomSurface blank = stopped(SurfaceStatus::all_blank, all_blank_text(judged_within_m), counts);
        blank.largest_gap_m = judged_within_m;
        return blank;
    }
    if (cloud.size() < 3) {
        return stopped(SurfaceStatus::too_few_points, too_few_places_text(cloud.size()), counts);
    }
    const Extent extent = extent_of(cloud);
    if (extent.longer() <= 0.0) {
        return stopped(SurfaceStatus::too_few_points, too_few_places_text(1), counts);
    }
    // Merging starts at the cell the extent alone would give; a strip of water gets finer cells later.
    const double first_square = plan_grid(extent, settings, infinity).cell_m;
    MergedPoints merged = merge_close_points(cloud, first_square, first_square, SIZE_MAX);
    std::optional<double> largest_gap = settings.largest_gap_m;
    if (merged.points.size() > settings.max_surface_points) {
        // Too many places for one triangulation: the survey's own gap comes from a sample, before merging
        // coarsens its tracks, and merging then stops at half of it as for a gap given.
        if (!largest_gap) {
            largest_gap = sampled_gap(merged.points);
        }
        const double largest_square =
            largest_gap ? *largest_gap * largest_merge_share_of_gap : extent.longer();
        merged = merge_close_points(cloud, first_square, largest_square, settings.max_surface_points);
    }
    counts.merged = merged.points.size();
    counts.merge_size_m = merged.square_m;
    if (merged.points.size() < 3) {
        return stopped(SurfaceStatus::too_few_points, too_few_places_text(merged.points.size()), counts);
    }
    if (on_one_line(merged.points)) {
        return stopped(SurfaceStatus::one_line, one_line_text(), counts);
    }
    const auto [shallowest, deepest] = std::minmax_element(cloud.depth.begin(), cloud.depth.end());
    if (*deepest - *shallowest < flat_tolerance_m) {
        return stopped(SurfaceStatus::flat, flat_bottom_text(*shallowest), counts);
    }
    TriangleSurface painted;
    const GridPlanner planner = [&](double painted_area) {
        return plan_grid(extent, settings, painted_area);
    };
    if (!grid_over_triangles(merged.points, largest_gap, planner, painted, cancel)) {
        return std::nullopt;
    }
    if (std::all_of(painted.cells.begin(), painted.cells.end(),
                    [](float depth) { return std::isnan(depth); })) {
        BottomSurface blank =
            stopped(SurfaceStatus::all_blank, all_blank_text(painted.largest_gap_m), counts);
        blank.largest_gap_m = painted.largest_gap_m;
        return blank;
    }
    BottomSurface surface;
    surface.status = SurfaceStatus::built;
    surface.counts = counts;
    surface.min_depth_m = *shallowest;
    surface.max_depth_m = *deepest;
    surface.largest_gap_m = painted.largest_gap_m;
    surface.track_spacing_m = painted.track_spacing_m;
    surface.grid = depth_grid(painted.grid, std::move(painted.cells), projection);
    return surface;
}

std::optional<BottomSurface> surface_or_nothing(std::span<const SoundingFile> files,
                                                const BottomSettings& settings,
                                                const std::atomic<bool>* cancel) {
    SoundingCounts counts;
    if (const auto problem = bottom_settings_problem(settings)) {
        return stopped(SurfaceStatus::failed, *problem, counts);
    }
    SoundingCloud cloud = collect_soundings(files, settings, counts.dropped);
    counts.far = leave_out_far_points(cloud);
    unwrap_longitudes(cloud);
    if (is_cancelled(cancel)) {
        return std::nullopt;
    }
    if (cloud.size() < 3) {
        counts.used = cloud.size();
        return stopped(SurfaceStatus::too_few_points, too_few_places_text(cloud.size()), counts);
    }
    try {
        return surface_from(cloud, settings, counts, cancel);
    } catch (const gdal_support::GdalFailure& failure) {
        return stopped(SurfaceStatus::failed, surface_failed_text(failure.what()), counts);
    }
}

} // namespace

BottomSurface build_bottom_surface(std::span<const SoundingFile> files, const BottomSettings& settings) {
    return *surface_or_nothing(files, settings, nullptr);
}

std::optional<BottomSurface> build_bottom_surface(std::span<const SoundingFile> files,
                                                  const BottomSettings& settings,
                                                  const std::atomic<bool>& cancel) {
    return surface_or_nothing(files, settings, &cancel);
}

} // namespace orvenil
