// The invariants of a lake-bottom map, each against the input's own bounds or against the map's documented
// shape. Tolerances: a grid cell for positions (lines may run up to the grid's edge), a micrometre for
// isobath levels (they are rounded to it), float precision for the grid's depths.

#include "bottom_invariants.h"

#include "invariant_failure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace orvenil::fuzz {

namespace {

constexpr double shallowest_raw_depth_m = 0.3;
constexpr double deepest_raw_depth_m = 11'000.0;
// Isobath levels are rounded to a micrometre.
constexpr double level_rounding_m = 1e-6;

std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Rounding noise of arithmetic on a value of this size.
double rounding_of(double value) {
    return 1e-9 * (1.0 + std::abs(value));
}

bool is_position(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0;
}

double level_correction(const BottomSettings& settings, const std::string& source_file) {
    const auto found = settings.level_corrections_m.find(source_file);
    return found == settings.level_corrections_m.end() ? 0.0 : found->second;
}

// The distance between two longitudes around the circle, in degrees.
double longitude_distance(double a, double b) {
    const double apart = std::fmod(std::abs(a - b), 360.0);
    return std::min(apart, 360.0 - apart);
}

double nearest_longitude_distance(const std::vector<double>& longitudes, double lon) {
    double nearest = std::numeric_limits<double>::infinity();
    for (double other : longitudes) {
        nearest = std::min(nearest, longitude_distance(other, lon));
    }
    return nearest;
}

void check_statuses(const BottomFuzzCase& fuzz_case, const BottomMap& map) {
    const bool built = map.surface.status == SurfaceStatus::built;
    require(built == map.surface.message.empty(), [&] {
        return "the surface has a message exactly when it is not built; message: \"" + map.surface.message +
               "\"";
    });
    if (bottom_settings_problem(fuzz_case.settings)) {
        require(map.surface.status == SurfaceStatus::failed, "unusable settings give the status failed");
    }
    if (!built) {
        require(map.isobaths.lines.empty(), "no isobaths without a built surface");
        const DepthGrid& grid = map.surface.grid;
        require(grid.columns == 0 && grid.rows == 0 && grid.depths.empty(),
                "no grid without a built surface");
    }
    if (!map.isobaths.message.empty()) {
        require(map.isobaths.lines.empty(), "no isobaths where their message says why there are none");
    }
}

void check_counts(const BottomFuzzCase& fuzz_case, const BottomMap& map, const UsableSoundings& usable) {
    if (bottom_settings_problem(fuzz_case.settings)) {
        return; // nothing was counted
    }
    const SoundingCounts& counts = map.surface.counts;
    require(counts.used + counts.dropped + counts.far == usable.with_depth, [&] {
        return "used " + std::to_string(counts.used) + " + dropped " + std::to_string(counts.dropped) +
               " + far " + std::to_string(counts.far) + " make the " + std::to_string(usable.with_depth) +
               " points with a depth";
    });
    require(counts.used <= usable.count, "no more points used than could be");
    require(std::isfinite(counts.merge_size_m) && counts.merge_size_m >= 0.0,
            "a merging square of some size");
    if (map.surface.status == SurfaceStatus::built) {
        require(counts.used >= 3 && counts.merged >= 3 && counts.merged <= counts.used, [&] {
            return "a built surface stands on at least three places, merged from the points used: used " +
                   std::to_string(counts.used) + ", merged " + std::to_string(counts.merged);
        });
    }
}

void check_depth_range(const BottomFuzzCase& fuzz_case, const BottomSurface& surface,
                       const UsableSoundings& usable) {
    const double shallowest = surface.min_depth_m;
    const double deepest = surface.max_depth_m;
    require(std::isfinite(shallowest) && std::isfinite(deepest) && shallowest <= deepest, [&] {
        return "a built surface's depth range is finite and ordered: " + number(shallowest) + " to " +
               number(deepest);
    });
    require(shallowest >= usable.shallowest_m - rounding_of(shallowest) &&
                deepest <= usable.deepest_m + rounding_of(deepest),
            [&] {
                return "the surface's depths " + number(shallowest) + " to " + number(deepest) +
                       " lie within the usable soundings' " + number(usable.shallowest_m) + " to " +
                       number(usable.deepest_m);
            });
    require(surface.largest_gap_m > 0.0 && !std::isnan(surface.largest_gap_m), [&] {
        return "a built surface was cut at a positive gap, not " + number(surface.largest_gap_m);
    });
    if (fuzz_case.settings.largest_gap_m) {
        require(surface.largest_gap_m == *fuzz_case.settings.largest_gap_m, [&] {
            return "the gap asked for, " + number(*fuzz_case.settings.largest_gap_m) +
                   ", is the one taken, not " + number(surface.largest_gap_m);
        });
    }
    require(surface.track_spacing_m >= 0.0 && !std::isnan(surface.track_spacing_m),
            [&] { return "a track spacing of some size, not " + number(surface.track_spacing_m); });
}

void check_grid_shape(const BottomFuzzCase& fuzz_case, const DepthGrid& grid) {
    const std::size_t largest_side = fuzz_case.settings.max_grid_side;
    require(grid.columns >= 1 && grid.rows >= 1 && grid.columns <= largest_side && grid.rows <= largest_side,
            [&] {
                return "a grid of 1 to " + std::to_string(largest_side) + " cells a side, not " +
                       std::to_string(grid.columns) + " x " + std::to_string(grid.rows);
            });
    require(grid.depths.size() == grid.columns * grid.rows, "one depth per grid cell");
    require(std::isfinite(grid.cell_size_m) && grid.cell_size_m > 0.0,
            [&] { return "a grid cell of some size, not " + number(grid.cell_size_m); });
    require(std::isfinite(grid.west) && std::isfinite(grid.east) && grid.west < grid.east &&
                std::isfinite(grid.south) && std::isfinite(grid.north) && grid.south < grid.north,
            [&] {
                return "the grid's edges are finite and ordered: west " + number(grid.west) + ", east " +
                       number(grid.east) + ", south " + number(grid.south) + ", north " + number(grid.north);
            });
}

void check_grid_depths(const DepthGrid& grid, const BottomSurface& surface) {
    const double tolerance =
        1e-5 * (1.0 + std::max(std::abs(surface.min_depth_m), std::abs(surface.max_depth_m)));
    bool any_depth = false;
    for (float cell : grid.depths) {
        if (std::isnan(cell)) {
            continue;
        }
        any_depth = true;
        require(cell >= surface.min_depth_m - tolerance && cell <= surface.max_depth_m + tolerance, [&] {
            return "a grid depth " + number(cell) + " within the surface's range " +
                   number(surface.min_depth_m) + " to " + number(surface.max_depth_m);
        });
    }
    require(any_depth, "a built surface has at least one depth");
}

// The grid's edges lie within a cell of the soundings' own extremes (around the circle for longitudes,
// where a survey over the antimeridian runs on past ±180), and it spans no more than the whole circle.
void check_grid_extent(const DepthGrid& grid, const UsableSoundings& usable) {
    const double cell_lon = (grid.east - grid.west) / static_cast<double>(grid.columns);
    const double cell_lat = (grid.north - grid.south) / static_cast<double>(grid.rows);
    require(grid.south >= usable.lowest_lat - cell_lat - rounding_of(grid.south) &&
                grid.north <= usable.highest_lat + cell_lat + rounding_of(grid.north),
            [&] {
                return "the grid's latitudes " + number(grid.south) + " to " + number(grid.north) +
                       " within a cell of the soundings' " + number(usable.lowest_lat) + " to " +
                       number(usable.highest_lat);
            });
    for (const double edge : {grid.west, grid.east}) {
        const double distance = nearest_longitude_distance(usable.longitudes, edge);
        require(distance <= cell_lon + rounding_of(edge), [&] {
            return "the grid's edge at longitude " + number(edge) + " lies within a cell (" +
                   number(cell_lon) + "°) of a sounding, not " + number(distance) + "° away";
        });
    }
    require(grid.east - grid.west <= 360.0 + 2.0 * cell_lon + rounding_of(grid.east), [&] {
        return "the grid spans " + number(grid.east - grid.west) + "° of longitude, more than the circle";
    });
}

void check_line_points(const Isobath& line, const DepthGrid& grid, const UsableSoundings& usable) {
    require(line.points.size() >= 2,
            [&] { return "an isobath at " + number(line.depth_m) + " m has at least two points"; });
    const double cell_lon = (grid.east - grid.west) / static_cast<double>(grid.columns);
    const double cell_lat = (grid.north - grid.south) / static_cast<double>(grid.rows);
    const double lowest = std::max(grid.south, usable.lowest_lat) - cell_lat;
    const double highest = std::min(grid.north, usable.highest_lat) + cell_lat;
    for (const GeoPoint& point : line.points) {
        require(std::isfinite(point.lat) && std::isfinite(point.lon),
                [&] { return "isobath points are finite: " + number(point.lon) + ", " + number(point.lat); });
        // A latitude beyond the pole is no place: no reader of the exports takes it.
        require(std::abs(point.lat) <= 90.0,
                [&] { return "an isobath point's latitude " + number(point.lat) + " lies within ±90"; });
        require(point.lat >= lowest - rounding_of(point.lat) && point.lat <= highest + rounding_of(point.lat),
                [&] {
                    return "an isobath point's latitude " + number(point.lat) +
                           " within a cell of the soundings' and the grid's " + number(lowest + cell_lat) +
                           " to " + number(highest - cell_lat);
                });
        require(point.lon >= grid.west - cell_lon - rounding_of(point.lon) &&
                    point.lon <= grid.east + cell_lon + rounding_of(point.lon),
                [&] {
                    return "an isobath point's longitude " + number(point.lon) +
                           " within a cell of the grid's " + number(grid.west) + " to " + number(grid.east);
                });
    }
}

void check_line_depth(const Isobath& line, const BottomSurface& surface, const IsobathSet& isobaths) {
    const double depth = line.depth_m;
    const double slack = level_rounding_m + rounding_of(depth);
    require(depth >= surface.min_depth_m - slack && depth <= surface.max_depth_m + slack, [&] {
        return "an isobath at " + number(depth) + " m lies within the surface's depths " +
               number(surface.min_depth_m) + " to " + number(surface.max_depth_m);
    });
    const double interval = isobaths.interval_m;
    const double nearest_level = std::round(depth / interval) * interval;
    require(std::abs(depth - nearest_level) <= slack + rounding_of(nearest_level), [&] {
        return "an isobath at " + number(depth) + " m lies at a multiple of the interval " + number(interval);
    });
}

void check_isobaths(const BottomSurface& surface, const IsobathSet& isobaths, const UsableSoundings& usable) {
    if (isobaths.lines.empty()) {
        return;
    }
    require(std::isfinite(isobaths.interval_m) && isobaths.interval_m > 0.0,
            [&] { return "isobaths at a positive interval, not " + number(isobaths.interval_m); });
    for (std::size_t index = 0; index < isobaths.lines.size(); ++index) {
        const Isobath& line = isobaths.lines[index];
        check_line_depth(line, surface, isobaths);
        check_line_points(line, surface.grid, usable);
        if (index > 0) {
            require(isobaths.lines[index - 1].depth_m <= line.depth_m, "isobaths come shallow first");
        }
    }
}

} // namespace

UsableSoundings usable_soundings(const BottomFuzzCase& fuzz_case) {
    UsableSoundings usable;
    usable.lowest_lat = usable.shallowest_m = std::numeric_limits<double>::infinity();
    usable.highest_lat = usable.deepest_m = -std::numeric_limits<double>::infinity();
    for (const SoundingFile& file : fuzz_case.files()) {
        const double correction =
            fuzz_case.settings.transducer_offset_m + level_correction(fuzz_case.settings, file.source_file);
        for (const PointRecord& point : file.points) {
            if (!point.depth || std::isnan(*point.depth)) {
                continue;
            }
            ++usable.with_depth;
            const double depth = *point.depth;
            if (!is_position(point.lat, point.lon) || !std::isfinite(depth) ||
                depth <= shallowest_raw_depth_m || depth > deepest_raw_depth_m) {
                continue;
            }
            ++usable.count;
            usable.lowest_lat = std::min(usable.lowest_lat, point.lat);
            usable.highest_lat = std::max(usable.highest_lat, point.lat);
            usable.longitudes.push_back(point.lon);
            usable.shallowest_m = std::min(usable.shallowest_m, depth + correction);
            usable.deepest_m = std::max(usable.deepest_m, depth + correction);
        }
    }
    return usable;
}

void check_bottom_map(const BottomFuzzCase& fuzz_case, const BottomMap& map) {
    const UsableSoundings usable = usable_soundings(fuzz_case);
    check_statuses(fuzz_case, map);
    check_counts(fuzz_case, map, usable);
    if (map.surface.status != SurfaceStatus::built) {
        return;
    }
    check_depth_range(fuzz_case, map.surface, usable);
    check_grid_shape(fuzz_case, map.surface.grid);
    check_grid_depths(map.surface.grid, map.surface);
    check_grid_extent(map.surface.grid, usable);
    check_isobaths(map.surface, map.isobaths, usable);
}

} // namespace orvenil::fuzz
