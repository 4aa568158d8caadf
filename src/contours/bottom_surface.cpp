#include "contours/bottom_surface.h"

#include "contours/cancel_flag.h"
#include "contours/contour_messages.h"
#include "contours/far_fixes.h"
#include "contours/file_levels.h"
#include "contours/gdal_support.h"
#include "contours/lake_groups.h"
#include "contours/local_projection.h"
#include "contours/sounding_cloud.h"
#include "contours/survey_tracks.h"
#include "contours/track_thinning.h"
#include "contours/triangulated_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

namespace orvenil {

namespace {

// Depths closer than this count as equal: a sounder resolves centimetres at best.
constexpr double flat_tolerance_m = 0.001;
// A grid whose cells its side's bound made this much coarser than the water wants is painted in parts. The
// window paints the largest part only, so water a grid still shows fairly (a river of a few km) stays whole.
constexpr double coarsened_share = 3.0;
// Parts are never of finer cells than this: a lone track paints slivers, whose area says nothing of the
// water.
constexpr double least_part_cell_m = 0.5;
// Places all within this distance of one straight line span no area worth a surface.
constexpr double one_line_tolerance_m = 0.5;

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
GridPlan plan_grid(const Extent& extent, const BottomSettings& settings, double painted_area_m2) {
    const double longer = extent.longer();
    const double across = static_cast<double>(settings.cells_across);
    const double painted_diameter = 2.0 * std::sqrt(painted_area_m2 / std::numbers::pi);
    const double wanted =
        settings.cell_size_m > 0.0 ? settings.cell_size_m : std::min(longer, painted_diameter) / across;
    const double cell = std::max(wanted, longer / static_cast<double>(settings.max_grid_side - 1));
    GridPlan plan;
    MetricGrid& grid = plan.whole;
    grid.cell_m = cell;
    grid.columns = static_cast<std::size_t>(extent.width() / cell) + 1;
    grid.rows = static_cast<std::size_t>(extent.height() / cell) + 1;
    grid.west_m = (extent.min_x + extent.max_x) / 2.0 - static_cast<double>(grid.columns) * cell / 2.0;
    grid.south_m = (extent.min_y + extent.max_y) / 2.0 - static_cast<double>(grid.rows) * cell / 2.0;
    // Long narrow water whose cells the bound coarsened is painted in parts of the cell it wants (a river
    // keeps the detail a round lake gets); a cell the user set is kept as it is.
    const double part_cell = std::max(wanted, least_part_cell_m);
    if (settings.cell_size_m <= 0.0 && cell > coarsened_share * part_cell) {
        plan.part_cell_m = part_cell;
        plan.part_side = settings.max_grid_side;
    }
    return plan;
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

LocalProjection centred_projection(SoundingCloud& cloud) {
    const Extent degrees = extent_of(cloud);
    LocalProjection projection((degrees.min_x + degrees.max_x) / 2.0, (degrees.min_y + degrees.max_y) / 2.0);
    projection.to_metres(cloud.x, cloud.y);
    return projection;
}

// Where no largest gap is given, a depth is judged by the other runs within this reach: beyond it the bottom
// may differ for good reason.
constexpr double auto_spike_reach_m = 100.0;
// Places are never thinned finer than this share of the extent's default cell, nor than this many metres.
constexpr double least_stride_share_of_cell = 0.25;
constexpr double least_stride_m = 0.25;

double least_stride(const Extent& extent, const BottomSettings& settings) {
    const double cell = settings.cell_size_m > 0.0
                            ? settings.cell_size_m
                            : extent.longer() / static_cast<double>(settings.cells_across);
    return std::max(least_stride_m, least_stride_share_of_cell * cell);
}

// The track-wise cleaning of one lake's soundings, positions in metres: each place where the boat stood made
// one sounding, the dropouts along each track and the spikes against other tracks left out.
std::optional<JudgedDepths> clean_tracks(SoundingCloud& cloud, const BottomSettings& settings,
                                         SoundingCounts& counts, const std::atomic<bool>* cancel) {
    const Stays stays = collapse_stays(cloud);
    counts.stay_fixes += stays.fixes;
    counts.stay_places += stays.places;
    measure_along_tracks(cloud);
    const std::size_t dropouts = drop_track_dropouts(cloud);
    counts.dropouts += dropouts;
    counts.dropped += dropouts;
    if (is_cancelled(cancel)) {
        return std::nullopt;
    }
    const double reach = settings.largest_gap_m ? *settings.largest_gap_m : auto_spike_reach_m;
    return drop_spikes(cloud, reach, true, cancel);
}

// One lake's surface from its soundings (positions in degrees); its counts are added to `counts`.
std::optional<BottomSurface> lake_surface(SoundingCloud& cloud, const BottomSettings& settings,
                                          SoundingCounts& counts, const std::atomic<bool>* cancel) {
    unwrap_longitudes(cloud);
    const LocalProjection projection = centred_projection(cloud);
    const std::optional<JudgedDepths> judged = clean_tracks(cloud, settings, counts, cancel);
    if (!judged || is_cancelled(cancel)) {
        return std::nullopt;
    }
    const std::size_t judged_points = cloud.size() + judged->spikes + judged->lone;
    counts.dropped += judged->spikes + judged->lone;
    counts.used += cloud.size();
    if (cloud.size() < 3 && judged->lone > 0 && judged_points >= 3 && settings.largest_gap_m) {
        // Points each alone within the gap: every triangle between them would be wider than it.
        BottomSurface blank =
            stopped(SurfaceStatus::all_blank, all_blank_text(*settings.largest_gap_m), counts);
        blank.largest_gap_m = *settings.largest_gap_m;
        return blank;
    }
    if (cloud.size() < 3) {
        return stopped(SurfaceStatus::too_few_points, too_few_places_text(cloud.size()), counts);
    }
    const Extent extent = extent_of(cloud);
    if (extent.longer() <= 0.0) {
        return stopped(SurfaceStatus::too_few_points, too_few_places_text(1), counts);
    }
    // Places along a track never lie farther apart than half a given gap (see thin_along_tracks).
    const double largest_stride =
        settings.largest_gap_m ? *settings.largest_gap_m / 2.0 : std::numeric_limits<double>::infinity();
    const ThinnedTracks thinned =
        thin_along_tracks(cloud, least_stride(extent, settings), largest_stride, settings.max_surface_points);
    counts.merged += thinned.places.size();
    counts.merge_size_m = std::max(counts.merge_size_m, thinned.stride_m);
    if (thinned.places.size() < 3) {
        return stopped(SurfaceStatus::too_few_points, too_few_places_text(thinned.places.size()), counts);
    }
    if (on_one_line(thinned.places)) {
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
    if (!grid_over_triangles(thinned.places, settings.largest_gap_m, thinned.stride_m, planner, painted,
                             cancel)) {
        return std::nullopt;
    }
    BottomSurface surface;
    surface.largest_gap_m = painted.largest_gap_m;
    surface.least_gap_m = painted.least_gap_m;
    surface.most_gap_m = painted.most_gap_m;
    surface.blank_share = painted.blank_share;
    surface.track_spacing_m = painted.track_spacing_m;
    if (std::all_of(painted.cells.begin(), painted.cells.end(),
                    [](float depth) { return std::isnan(depth); })) {
        surface.status = SurfaceStatus::all_blank;
        surface.message = all_blank_text(painted.largest_gap_m);
        surface.counts = counts;
        return surface;
    }
    surface.status = SurfaceStatus::built;
    surface.counts = counts;
    surface.min_depth_m = *shallowest;
    surface.max_depth_m = *deepest;
    surface.grid = depth_grid(painted.grid, std::move(painted.cells), projection);
    surface.grid.track_spacing = std::move(painted.spacing_cells);
    for (TriangleSurface::Part& part : painted.more_parts) {
        surface.more_lakes.push_back(depth_grid(part.grid, std::move(part.cells), projection));
        surface.more_lakes.back().track_spacing = std::move(part.spacing_cells);
    }
    return surface;
}

// The warnings of files whose levels disagree where their tracks meet.
std::vector<std::string> level_warnings(std::span<const SoundingFile> files, const BottomSettings& settings) {
    std::vector<std::string> warnings;
    CrossoverLevels levels;
    try {
        levels = crossover_levels(files, settings);
    } catch (const gdal_support::GdalFailure&) {
        return warnings; // no frame for the files: the surface says why
    }
    for (const LevelDisagreement& disagreement : levels.disagreements) {
        warnings.push_back(level_disagreement_text(files[disagreement.first_file].source_file,
                                                   files[disagreement.second_file].source_file,
                                                   disagreement));
    }
    return warnings;
}

// The file whose corrected depths lie mostly at or below 0 m, if any: its corrections are wrong.
std::optional<std::size_t> dried_file(const SoundingCloud& cloud, std::size_t files) {
    std::vector<std::size_t> dry(files, 0);
    std::vector<std::size_t> all(files, 0);
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        ++all[cloud.track[index]];
        dry[cloud.track[index]] += cloud.depth[index] <= 0.0 ? 1 : 0;
    }
    for (std::size_t file = 0; file < files; ++file) {
        if (all[file] > 0 && 2 * dry[file] > all[file]) {
            return file;
        }
    }
    return std::nullopt;
}

// The lakes' surfaces put together: the largest built one is the surface, the other built ones follow it;
// where none was built, the largest lake's reason stands. The counts are those of all.
BottomSurface joined_lakes(std::vector<BottomSurface> lakes, const SoundingCounts& counts) {
    auto first_built = std::find_if(lakes.begin(), lakes.end(), [](const BottomSurface& lake) {
        return lake.status == SurfaceStatus::built;
    });
    BottomSurface surface = std::move(first_built == lakes.end() ? lakes.front() : *first_built);
    surface.counts = counts;
    if (surface.status != SurfaceStatus::built) {
        return surface;
    }
    surface.lakes_drawn = 1;
    for (BottomSurface& lake : lakes) {
        if (lake.status != SurfaceStatus::built || lake.grid.depths.empty()) {
            continue;
        }
        surface.min_depth_m = std::min(surface.min_depth_m, lake.min_depth_m);
        surface.max_depth_m = std::max(surface.max_depth_m, lake.max_depth_m);
        surface.least_gap_m = std::min(surface.least_gap_m, lake.least_gap_m);
        surface.most_gap_m = std::max(surface.most_gap_m, lake.most_gap_m);
        ++surface.lakes_drawn;
        surface.more_lakes.push_back(std::move(lake.grid));
        std::move(lake.more_lakes.begin(), lake.more_lakes.end(), std::back_inserter(surface.more_lakes));
    }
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
    if (const std::optional<std::size_t> file = dried_file(cloud, files.size())) {
        return stopped(SurfaceStatus::failed, dried_file_text(files[*file].source_file), counts);
    }
    const RepeatedFixes repeated = drop_repeated_fixes(cloud);
    counts.repeats = repeated.count;
    for (const auto& [first, second] : repeated.file_pairs) {
        counts.repeating_files.emplace_back(files[first].source_file, files[second].source_file);
    }
    counts.far = leave_out_far_points(cloud);
    if (files.size() > 1) {
        counts.level_warnings = level_warnings(files, settings);
    }
    if (is_cancelled(cancel)) {
        return std::nullopt;
    }
    if (cloud.size() < 3) {
        counts.used = cloud.size();
        return stopped(SurfaceStatus::too_few_points, too_few_places_text(cloud.size()), counts);
    }
    try {
        std::vector<BottomSurface> lakes;
        for (const std::vector<std::uint32_t>& group : lake_groups(cloud)) {
            SoundingCloud lake = cloud.subset(group);
            std::optional<BottomSurface> surface = lake_surface(lake, settings, counts, cancel);
            if (!surface) {
                return std::nullopt;
            }
            lakes.push_back(std::move(*surface));
        }
        return joined_lakes(std::move(lakes), counts);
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
