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

// Both limits apply to the depth as recorded, before any correction. The lower one is exclusive
// and the upper one inclusive: 0.3 itself is unusable, 11'000.0 is still usable.
constexpr double shallowest_raw_depth_m = 0.3;
constexpr double deepest_raw_depth_m = 11'000.0;
// Isobath levels are rounded to a micrometre.
constexpr double level_rounding_m = 1e-6;

// Seventeen significant digits tell any two doubles apart, so a message can show by how little a
// check was missed. The longest result, such as -1.7976931348623157e+308, has 24 characters and
// fits the buffer.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Rounding noise of arithmetic on a value of this size.
double rounding_of(double value) {
    // The 1.0 keeps some slack near zero, where a purely relative tolerance would vanish. A value
    // of 8 gets 9e-9, a longitude of 180 gets about 1.8e-7. An infinite value gives infinite
    // slack, so finiteness has to be checked separately.
    return 1e-9 * (1.0 + std::abs(value));
}

// The limits themselves count as positions: the poles and both ±180 pass, 90.0000001 does not.
bool is_position(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0;
}

// The key is the exact name, so "lake.gpx" and "lake.gpx " are different files here. A file
// without an entry gets no correction, and an entry that names no file has no effect.
double level_correction(const BottomSettings& settings, const std::string& source_file) {
    const auto found = settings.level_corrections_m.find(source_file);
    return found == settings.level_corrections_m.end() ? 0.0 : found->second;
}

// The distance between two longitudes around the circle, in degrees.
double longitude_distance(double a, double b) {
    // The remainder takes off whole turns, then the shorter way round is chosen. For 179.9995 and
    // -179.9995 the plain difference is 359.999 and the result 0.001; for 181 and -179 it is 0.
    const double apart = std::fmod(std::abs(a - b), 360.0);
    return std::min(apart, 360.0 - apart);
}

// With no longitudes the answer stays infinite, so a caller comparing it with a finite tolerance
// fails instead of passing by default.
double nearest_longitude_distance(const std::vector<double>& longitudes, double lon) {
    double nearest = std::numeric_limits<double>::infinity();
    for (double other : longitudes) {
        nearest = std::min(nearest, longitude_distance(other, lon));
    }
    return nearest;
}

// Degrees of longitude per column. The grid must have at least one column, which check_grid_shape
// makes sure of before the other grid checks call this.
double cell_lon(const DepthGrid& grid) {
    return (grid.east - grid.west) / static_cast<double>(grid.columns);
}

double cell_lat(const DepthGrid& grid) {
    return (grid.north - grid.south) / static_cast<double>(grid.rows);
}

// The surface's grid and those of the other lakes.
std::vector<const DepthGrid*> lake_grids(const BottomSurface& surface) {
    // The pointers lead into the surface itself, so it must outlive the returned list and
    // more_lakes must not change meanwhile. The surface's own grid comes first, which decides the
    // order in which check_line_points searches.
    std::vector<const DepthGrid*> grids = {&surface.grid};
    for (const DepthGrid& lake : surface.more_lakes) {
        grids.push_back(&lake);
    }
    return grids;
}

void check_statuses(const BottomFuzzCase& fuzz_case, const BottomMap& map) {
    const bool built = map.surface.status == SurfaceStatus::built;
    // Comparing the two flags checks both directions at once: a built surface with a message
    // fails, and so does an unbuilt one without any.
    require(built == map.surface.message.empty(), [&] {
        return "the surface has a message exactly when it is not built; message: \"" + map.surface.message +
               "\"";
    });
    // This holds one way only. Usable settings may still end in the status failed, for other
    // reasons.
    if (bottom_settings_problem(fuzz_case.settings)) {
        require(map.surface.status == SurfaceStatus::failed, "unusable settings give the status failed");
    }
    // Whatever the reason for not building, the result must be wholly empty, so that no reader
    // finds half a grid or lines that belong to no surface.
    if (!built) {
        require(map.isobaths.lines.empty(), "no isobaths without a built surface");
        const DepthGrid& grid = map.surface.grid;
        require(grid.columns == 0 && grid.rows == 0 && grid.depths.empty() && map.surface.more_lakes.empty(),
                "no grid without a built surface");
    }
    // Also one way only: a set without lines and without a message is accepted here.
    if (!map.isobaths.message.empty()) {
        require(map.isobaths.lines.empty(), "no isobaths where their message says why there are none");
    }
}

// The identity holds wherever the soundings were looked at; a failure (unusable settings, a file its
// corrections dry, the library's own) may stop before everything was counted.
void check_counts(const BottomFuzzCase& fuzz_case, const BottomMap& map, const UsableSoundings& usable) {
    if (map.surface.status == SurfaceStatus::failed) {
        return;
    }
    const SoundingCounts& counts = map.surface.counts;
    // Files are matched by name, not by place in the list, so two entries of the same name both
    // count as given.
    const auto is_file_name = [&](const std::string& name) {
        return std::any_of(fuzz_case.file_entries.begin(), fuzz_case.file_entries.end(),
                           [&](const BottomFuzzCase::FileEntry& entry) { return entry.source_file == name; });
    };
    for (const auto& files : counts.repeating_files) {
        require(is_file_name(files.first) && is_file_name(files.second), [&] {
            return "files sharing fixes are files given: \"" + files.first + "\", \"" + files.second + "\"";
        });
    }
    // A stay's fixes are counted in stay_fixes, while the place that stands for them is counted
    // again on the left, hence stay_places on the right. For example, 500 points with a depth, 100
    // of them fixes of 2 stays, and all else used: 402 used + 100 stay fixes = 500 + 2. Points
    // with an impossible position or depth are part of with_depth too, so they must turn up in one
    // of the left-hand counts.
    require(counts.used + counts.dropped + counts.far + counts.repeats + counts.stay_fixes ==
                usable.with_depth + counts.stay_places,
            [&] {
                return "used " + std::to_string(counts.used) + " + dropped " +
                       std::to_string(counts.dropped) + " + far " + std::to_string(counts.far) +
                       " + repeats " + std::to_string(counts.repeats) + " + stay fixes " +
                       std::to_string(counts.stay_fixes) + " - stay places " +
                       std::to_string(counts.stay_places) + " make the " + std::to_string(usable.with_depth) +
                       " points with a depth";
            });
    require(counts.stay_places <= counts.stay_fixes && counts.dropouts <= counts.dropped,
            "no more stay places than stay fixes, no more dropouts than dropped points");
    // Tighter than the sum above: with_depth includes points of hostile position or depth, while
    // usable.count leaves them out.
    require(counts.used <= usable.count, "no more points used than could be");
    require(std::isfinite(counts.merge_size_m) && counts.merge_size_m >= 0.0,
            [&] { return "a thinning stride of some size, not " + number(counts.merge_size_m); });
    // Three is the fewest points that make a triangle. The lower limit is put on merged as well,
    // since thinning could otherwise leave too few of the points used.
    if (map.surface.status == SurfaceStatus::built) {
        require(counts.used >= 3 && counts.merged >= 3 && counts.merged <= counts.used, [&] {
            return "a built surface stands on at least three places, thinned from the points used: used " +
                   std::to_string(counts.used) + ", merged " + std::to_string(counts.merged);
        });
    }
}

void check_depth_range(const BottomSurface& surface, const UsableSoundings& usable) {
    const double shallowest = surface.min_depth_m;
    const double deepest = surface.max_depth_m;
    require(std::isfinite(shallowest) && std::isfinite(deepest) && shallowest <= deepest, [&] {
        return "a built surface's depth range is finite and ordered: " + number(shallowest) + " to " +
               number(deepest);
    });
    // The usable bounds already include each file's corrections, so corrected depths are compared
    // with corrected ones. Where no sounding was usable the bounds are still +infinity and
    // -infinity, and no finite range can pass: a surface built from nothing is caught here.
    require(shallowest >= usable.shallowest_m - rounding_of(shallowest) &&
                deepest <= usable.deepest_m + rounding_of(deepest),
            [&] {
                return "the surface's depths " + number(shallowest) + " to " + number(deepest) +
                       " lie within the usable soundings' " + number(usable.shallowest_m) + " to " +
                       number(usable.deepest_m);
            });
}

void check_gaps(const BottomFuzzCase& fuzz_case, const BottomSurface& surface) {
    // A NaN in any of the three gaps fails as well, because each comparison with it is false. The
    // rounding slack is for the range's ends only; the gap itself must be strictly positive.
    require(surface.least_gap_m >= 0.0 && surface.largest_gap_m > 0.0 &&
                surface.least_gap_m <= surface.largest_gap_m + rounding_of(surface.largest_gap_m) &&
                surface.largest_gap_m <= surface.most_gap_m + rounding_of(surface.most_gap_m),
            [&] {
                return "a built surface was cut at a positive gap within its range: " +
                       number(surface.least_gap_m) + " <= " + number(surface.largest_gap_m) +
                       " <= " + number(surface.most_gap_m);
            });
    // Exact equality is meant: a gap that was asked for is to be handed through, not recomputed or
    // clamped. Together with the check above, it must also lie within the surface's own range of
    // gaps.
    if (fuzz_case.settings.largest_gap_m) {
        require(surface.largest_gap_m == *fuzz_case.settings.largest_gap_m, [&] {
            return "the gap asked for, " + number(*fuzz_case.settings.largest_gap_m) +
                   ", is the one taken, not " + number(surface.largest_gap_m);
        });
    }
    require(surface.blank_share >= 0.0 && surface.blank_share <= 1.0,
            [&] { return "a blank share between 0 and 1, not " + number(surface.blank_share); });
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
    // check_grid_cells reads both vectors with one index, so a shorter track_spacing would be read
    // past its end.
    require(grid.track_spacing.empty() || grid.track_spacing.size() == grid.depths.size(),
            "a track spacing per grid cell, or none at all");
    require(std::isfinite(grid.cell_size_m) && grid.cell_size_m > 0.0,
            [&] { return "a grid cell of some size, not " + number(grid.cell_size_m); });
    // Strict order keeps the cell sizes in degrees above zero. The longitudes are not held to
    // ±180, because a grid over the antimeridian may run past it.
    require(std::isfinite(grid.west) && std::isfinite(grid.east) && grid.west < grid.east &&
                std::isfinite(grid.south) && std::isfinite(grid.north) && grid.south < grid.north,
            [&] {
                return "the grid's edges are finite and ordered: west " + number(grid.west) + ", east " +
                       number(grid.east) + ", south " + number(grid.south) + ", north " + number(grid.north);
            });
}

void check_grid_cells(const DepthGrid& grid, const BottomSurface& surface) {
    // Cells are floats while the surface's range is in doubles, so the slack is far wider than
    // rounding_of: about 9e-5 m at a depth of 8 m. Absolute values are needed because corrections
    // can make depths negative.
    const double tolerance =
        1e-5 * (1.0 + std::max(std::abs(surface.min_depth_m), std::abs(surface.max_depth_m)));
    bool any_depth = false;
    for (std::size_t cell = 0; cell < grid.depths.size(); ++cell) {
        const float depth = grid.depths[cell];
        // NAN stands for "no spacing" here, so a grid without any spacings takes the same path as
        // a cell that lacks one.
        const float spacing = grid.track_spacing.empty() ? NAN : grid.track_spacing[cell];
        require(std::isnan(spacing) || (std::isfinite(spacing) && spacing >= 0.0f),
                [&] { return "a cell's track spacing of some size, not " + number(spacing); });
        // NaN marks a blank cell, and this must come before the range check, which a NaN would
        // always fail. The reverse is allowed: a cell with a depth may lack a spacing.
        if (std::isnan(depth)) {
            require(std::isnan(spacing), "a blank cell has no track spacing");
            continue;
        }
        any_depth = true;
        require(depth >= surface.min_depth_m - tolerance && depth <= surface.max_depth_m + tolerance, [&] {
            return "a grid depth " + number(depth) + " within the surface's range " +
                   number(surface.min_depth_m) + " to " + number(surface.max_depth_m);
        });
    }
    require(any_depth, "a built lake has at least one depth");
}

// The grid's edges lie within a cell of the soundings' own extremes (around the circle for longitudes,
// where a survey over the antimeridian runs on past ±180), and it spans no more than the whole circle.
void check_grid_extent(const DepthGrid& grid, const UsableSoundings& usable) {
    const double across = cell_lon(grid);
    const double up = cell_lat(grid);
    // The soundings' latitudes are taken over all files, so each lake's grid is held to the whole
    // survey's span, not to that of its own lake.
    require(grid.south >= usable.lowest_lat - up - rounding_of(grid.south) &&
                grid.north <= usable.highest_lat + up + rounding_of(grid.north),
            [&] {
                return "the grid's latitudes " + number(grid.south) + " to " + number(grid.north) +
                       " within a cell of the soundings' " + number(usable.lowest_lat) + " to " +
                       number(usable.highest_lat);
            });
    // Any sounding may be the near one, since a circle has no lowest or highest longitude. An edge
    // at 180.0005 matches a sounding at -179.9995 with a distance of 0.
    for (const double edge : {grid.west, grid.east}) {
        const double distance = nearest_longitude_distance(usable.longitudes, edge);
        require(distance <= across + rounding_of(edge), [&] {
            return "the grid's edge at longitude " + number(edge) + " lies within a cell (" + number(across) +
                   "°) of a sounding, not " + number(distance) + "° away";
        });
    }
    // The two extra cells are one of margin on each side of a survey that goes right round the
    // circle.
    require(grid.east - grid.west <= 360.0 + 2.0 * across + rounding_of(grid.east), [&] {
        return "the grid spans " + number(grid.east - grid.west) + "° of longitude, more than the circle";
    });
}

// Longitudes are compared plainly, not around the circle, so a line must use the same running-on
// values as its grid: for a grid from 179.9 to 180.1, a point at -179.95 is outside.
bool within_a_cell(const DepthGrid& grid, const GeoPoint& point) {
    const double across = cell_lon(grid) + rounding_of(point.lon);
    const double up = cell_lat(grid) + rounding_of(point.lat);
    return point.lon >= grid.west - across && point.lon <= grid.east + across &&
           point.lat >= grid.south - up && point.lat <= grid.north + up;
}

// A line is traced over one lake's grid: every point lies within a cell of it.
void check_line_points(const Isobath& line, const BottomSurface& surface, const UsableSoundings& usable) {
    // This has to come before front(), which is undefined on an empty vector.
    require(line.points.size() >= 2,
            [&] { return "an isobath at " + number(line.depth_m) + " m has at least two points"; });
    const GeoPoint& first = line.points.front();
    const std::vector<const DepthGrid*> grids = lake_grids(surface);
    // The first grid that holds the line's first point is taken as its lake, and all the later
    // points are then measured against that grid alone.
    const auto lake = std::find_if(grids.begin(), grids.end(),
                                   [&](const DepthGrid* grid) { return within_a_cell(*grid, first); });
    require(lake != grids.end(), [&] {
        return "an isobath at " + number(line.depth_m) + " m starts within a lake's grid, not at " +
               number(first.lon) + ", " + number(first.lat);
    });
    const double up = cell_lat(**lake);
    for (const GeoPoint& point : line.points) {
        require(std::isfinite(point.lat) && std::isfinite(point.lon),
                [&] { return "isobath points are finite: " + number(point.lon) + ", " + number(point.lat); });
        // A latitude beyond the pole is no place: no reader of the exports takes it.
        require(std::abs(point.lat) <= 90.0,
                [&] { return "an isobath point's latitude " + number(point.lat) + " lies within ±90"; });
        require(point.lat >= usable.lowest_lat - up - rounding_of(point.lat) &&
                    point.lat <= usable.highest_lat + up + rounding_of(point.lat),
                [&] {
                    return "an isobath point's latitude " + number(point.lat) +
                           " within a cell of the soundings' " + number(usable.lowest_lat) + " to " +
                           number(usable.highest_lat);
                });
        require(within_a_cell(**lake, point), [&] {
            return "an isobath point " + number(point.lon) + ", " + number(point.lat) +
                   " within a cell of its lake's grid " + number((*lake)->west) + " to " +
                   number((*lake)->east) + ", " + number((*lake)->south) + " to " + number((*lake)->north);
        });
    }
}

void check_line_depth(const Isobath& line, const BottomSurface& surface, const IsobathSet& isobaths) {
    const double depth = line.depth_m;
    // The micrometre covers the level's own rounding, the second term the arithmetic around it; at
    // 8 m the sum is about 1.009e-6 m.
    const double slack = level_rounding_m + rounding_of(depth);
    require(depth >= surface.min_depth_m - slack && depth <= surface.max_depth_m + slack, [&] {
        return "an isobath at " + number(depth) + " m lies within the surface's depths " +
               number(surface.min_depth_m) + " to " + number(surface.max_depth_m);
    });
    const double interval = isobaths.interval_m;
    // With an interval of 0.25, a depth of 3.75 is level 15 and comes back as 3.75. A depth of 3.8
    // rounds to the same level and misses it by 0.05, so it fails. The interval must be positive,
    // which check_isobaths has checked.
    const double nearest_level = std::round(depth / interval) * interval;
    require(std::abs(depth - nearest_level) <= slack + rounding_of(nearest_level), [&] {
        return "an isobath at " + number(depth) + " m lies at a multiple of the interval " + number(interval);
    });
}

void check_isobaths(const BottomSurface& surface, const IsobathSet& isobaths, const UsableSoundings& usable) {
    // Without lines the interval is not looked at, so an empty set may carry any value there.
    if (isobaths.lines.empty()) {
        return;
    }
    require(std::isfinite(isobaths.interval_m) && isobaths.interval_m > 0.0,
            [&] { return "isobaths at a positive interval, not " + number(isobaths.interval_m); });
    for (std::size_t index = 0; index < isobaths.lines.size(); ++index) {
        const Isobath& line = isobaths.lines[index];
        check_line_depth(line, surface, isobaths);
        check_line_points(line, surface, usable);
        if (index > 0) {
            // Equal depths are fine, as one level can give several separate lines. Comparing
            // neighbours is enough to prove the order of the whole list.
            require(isobaths.lines[index - 1].depth_m <= line.depth_m, "isobaths come shallow first");
        }
    }
}

} // namespace

UsableSoundings usable_soundings(const BottomFuzzCase& fuzz_case) {
    UsableSoundings usable;
    // Starting from the opposite infinities lets the first usable point set both ends. Without any
    // such point they stay crossed, and no finite value lies between them.
    usable.lowest_lat = usable.shallowest_m = std::numeric_limits<double>::infinity();
    usable.highest_lat = usable.deepest_m = -std::numeric_limits<double>::infinity();
    // A file given twice comes up twice here, so its points are counted twice, as they are in the
    // input that the map was made from.
    for (const SoundingFile& file : fuzz_case.files()) {
        const double correction =
            fuzz_case.settings.transducer_offset_m + level_correction(fuzz_case.settings, file.source_file);
        for (const PointRecord& point : file.points) {
            // A NaN depth counts as no depth at all. An infinite one does count in with_depth, but
            // is turned away as unusable below.
            if (!point.depth || std::isnan(*point.depth)) {
                continue;
            }
            ++usable.with_depth;
            const double depth = *point.depth;
            // The raw depth is tested and the correction added only afterwards. A sounding of 0.31
            // m with a correction of -3.0 is therefore usable and sets a shallowest depth of -2.69
            // m.
            if (!is_position(point.lat, point.lon) || !std::isfinite(depth) ||
                depth <= shallowest_raw_depth_m || depth > deepest_raw_depth_m) {
                continue;
            }
            ++usable.count;
            usable.lowest_lat = std::min(usable.lowest_lat, point.lat);
            usable.highest_lat = std::max(usable.highest_lat, point.lat);
            // Each longitude is kept, because a minimum and maximum would mislead at the
            // antimeridian: 179.9995 and -179.9995 would seem to span almost the whole circle.
            usable.longitudes.push_back(point.lon);
            usable.shallowest_m = std::min(usable.shallowest_m, depth + correction);
            usable.deepest_m = std::max(usable.deepest_m, depth + correction);
        }
    }
    return usable;
}

// The order matters. Statuses and counts are checked for unbuilt maps too; the rest needs a
// surface. The depth range must be known to be finite before cells are held to it, and a grid's
// shape must be right before its cells are indexed or its cell sizes divided out. Isobaths come
// last, since they are measured against those grids.
void check_bottom_map(const BottomFuzzCase& fuzz_case, const BottomMap& map) {
    const UsableSoundings usable = usable_soundings(fuzz_case);
    check_statuses(fuzz_case, map);
    check_counts(fuzz_case, map, usable);
    if (map.surface.status != SurfaceStatus::built) {
        return;
    }
    check_depth_range(map.surface, usable);
    check_gaps(fuzz_case, map.surface);
    for (const DepthGrid* grid : lake_grids(map.surface)) {
        check_grid_shape(fuzz_case, *grid);
        check_grid_cells(*grid, map.surface);
        check_grid_extent(*grid, usable);
    }
    check_isobaths(map.surface, map.isobaths, usable);
}

} // namespace orvenil::fuzz
