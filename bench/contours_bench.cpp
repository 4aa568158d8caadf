// Times of the lake-bottom surface and its isobaths for a generated lake sounded along boat tracks, at the
// sizes the map window must handle: prints "contours N points: surface S ms, lines L ms" for each, the best
// of three runs (wall clock), with the best processor time (user + system, all threads) and the machine's
// load beside it. Then how the isobaths draw known bottoms (the tracked lake, the same with a flat noisy
// floor, the generated files' wandering lake and a narrow river): their error, the share of true crossings
// drawn, the share of line length nobody measured near, line on land and short closed lines; and the share
// of the generated 10 MB lake that the survey's own largest gap paints. Then a season's faults (stays,
// repeats, dropouts, uneven surveys, long water, far-apart lakes), each against its clean twin. With
// --season FOLDER, only the time of reading a season's logs from FOLDER and making their bottom.

#include "chart/depth_chart.h"
#include "chart/temp_folder.h"
#include "contours/bottom_map.h"
#include "isobath_quality.h"
#include "season_lakes.h"
#include "season_quality.h"
#include "sonar/core/sonar_table.h"
#include "sonar_gpx_generation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace orvenil::bench {
namespace {

constexpr double lake_radius_m = 2500.0;
constexpr double track_spacing_m = 20.0;
constexpr double centre_lat = 56.0;
constexpr double centre_lon = 37.5;
constexpr double metres_per_degree = 111'320.0;
// The map window asks for a cell of about two screen pixels at the full view: a window some ten inches wide
// (about a thousand pixels) gives some 500 cells across, so the bench asks for that many.
constexpr std::size_t window_cells_across = 500;

double metres_per_lon_degree() {
    return metres_per_degree * std::cos(centre_lat * std::numbers::pi / 180.0);
}

// splitmix64: the same jitter with every compiler.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    double symmetric() {
        std::uint64_t z = (state_ += 0x9e37'79b9'7f4a'7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebULL;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-52 - 1.0;
    }

private:
    std::uint64_t state_;
};

// A bowl 30 m deep with ridges and a hole, half a metre at the shore.
double bottom_depth(double x, double y) {
    const double r = std::min(std::hypot(x, y) / lake_radius_m, 1.0);
    const double bowl = 0.5 + 29.5 * (1.0 - r * r);
    const double ridges = 0.85 + 0.15 * std::sin(x / 170.0) * std::cos(y / 230.0);
    const double hole =
        6.0 * std::exp(-(std::pow(x - 700.0, 2) + std::pow(y + 400.0, 2)) / (2 * 60.0 * 60.0));
    return bowl * ridges + hole;
}

// A lake as deep at the shore, whose middle is a wide floor between 12 and 15 m: the kind of flat ground on
// which the sounder's noise draws rings.
double flat_floor_depth(double x, double y) {
    const double floor = 13.5 + 1.5 * std::sin(x / 400.0) * std::cos(y / 500.0);
    const double r = std::min(std::hypot(x, y) / lake_radius_m, 1.0);
    return std::min(0.5 + 29.5 * (1.0 - r * r), floor);
}

// East-west tracks across the whole lake, points spaced so that there are about `count` of them, each fix
// jittered by up to half a metre and each depth by up to `noise_m` (5 cm unless said).
std::vector<PointRecord> sounded_lake(std::size_t count, double (*depth_at)(double, double) = bottom_depth,
                                      double noise_m = 0.05) {
    const double track_length = std::numbers::pi * lake_radius_m * lake_radius_m / track_spacing_m;
    const double point_spacing = track_length / static_cast<double>(count);
    SplitMix64 random(0x1a4e'b077'0);
    std::vector<PointRecord> points;
    points.reserve(count + count / 50);
    for (double y = -lake_radius_m + track_spacing_m / 2; y < lake_radius_m; y += track_spacing_m) {
        const double half = std::sqrt(lake_radius_m * lake_radius_m - y * y);
        for (double x = -half; x <= half; x += point_spacing) {
            const double px = x + 0.5 * random.symmetric();
            const double py = y + 0.5 * random.symmetric();
            const double depth = depth_at(px, py) + noise_m * random.symmetric();
            points.push_back(PointRecord::read("trkpt", centre_lat + py / metres_per_degree,
                                               centre_lon + px / metres_per_lon_degree(), depth, std::nullopt,
                                               PointKind::trkpt));
        }
    }
    return points;
}

// How far the surface strays from the generated bottom, over the cells whose centre lies within 95 % of the
// lake's radius: what merging close points costs in detail. Blank cells there count apart.
struct Accuracy {
    double root_mean_square_m = 0.0;
    double largest_m = 0.0;
    std::size_t blank = 0;
    std::size_t cells = 0;
};

Accuracy accuracy_of(const DepthGrid& grid) {
    Accuracy accuracy;
    double sum_of_squares = 0.0;
    std::size_t filled = 0;
    for (std::size_t row = 0; row < grid.rows; ++row) {
        const double lat =
            grid.south + (static_cast<double>(row) + 0.5) * (grid.north - grid.south) / grid.rows;
        const double y = (lat - centre_lat) * metres_per_degree;
        for (std::size_t column = 0; column < grid.columns; ++column) {
            const double lon =
                grid.west + (static_cast<double>(column) + 0.5) * (grid.east - grid.west) / grid.columns;
            const double x = (lon - centre_lon) * metres_per_lon_degree();
            if (std::hypot(x, y) > 0.95 * lake_radius_m) {
                continue;
            }
            ++accuracy.cells;
            const float depth = grid.depth(column, row);
            if (std::isnan(depth)) {
                ++accuracy.blank;
                continue;
            }
            const double error = std::abs(depth - bottom_depth(x, y));
            sum_of_squares += error * error;
            accuracy.largest_m = std::max(accuracy.largest_m, error);
            ++filled;
        }
    }
    accuracy.root_mean_square_m = filled > 0 ? std::sqrt(sum_of_squares / static_cast<double>(filled)) : 0.0;
    return accuracy;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// User and system time of the whole process, all threads.
double processor_milliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::string load_average() {
    std::ifstream file("/proc/loadavg");
    std::string one, five;
    file >> one >> five;
    return one.empty() ? "unknown" : one + " / " + five + " (1 / 5 min)";
}

// The best of the runs, wall clock and processor time each on its own: on a loaded machine the run that
// waited least for a core is not always the one that worked least.
struct Timing {
    double surface_ms = 1e300;
    double lines_ms = 1e300;
    double surface_processor_ms = 1e300;
    double lines_processor_ms = 1e300;

    void keep_best(const Timing& run) {
        if (run.surface_ms + run.lines_ms < surface_ms + lines_ms) {
            surface_ms = run.surface_ms;
            lines_ms = run.lines_ms;
        }
        if (run.surface_processor_ms + run.lines_processor_ms < surface_processor_ms + lines_processor_ms) {
            surface_processor_ms = run.surface_processor_ms;
            lines_processor_ms = run.lines_processor_ms;
        }
    }
};

void measure(std::size_t count, const BottomSettings& settings, int runs) {
    const std::vector<PointRecord> points = sounded_lake(count);
    const std::vector<SoundingFile> files = {{"lake.gpx", points}};
    Timing best;
    BottomSurface surface;
    IsobathSet isobaths;
    for (int run = 0; run < runs; ++run) {
        const double processor_start = processor_milliseconds();
        const auto start = std::chrono::steady_clock::now();
        surface = build_bottom_surface(files, settings);
        const double surface_ms = milliseconds_since(start);
        const double processor_middle = processor_milliseconds();
        const auto middle = std::chrono::steady_clock::now();
        isobaths = trace_isobaths(surface, settings.interval_m);
        const double lines_ms = milliseconds_since(middle);
        best.keep_best({surface_ms, lines_ms, processor_middle - processor_start,
                        processor_milliseconds() - processor_middle});
    }
    if (surface.status != SurfaceStatus::built) {
        std::printf("contours %zu points: no surface: %s\n", points.size(), surface.message.c_str());
        return;
    }
    std::printf("contours %zu points: surface %.0f ms, lines %.0f ms\n", points.size(), best.surface_ms,
                best.lines_ms);
    std::printf("    processor time: surface %.0f ms, lines %.0f ms (all threads); %zu places triangulated "
                "(merged in %.1f m squares), grid %zu x %zu of %.1f m, %zu lines every %s\n",
                best.surface_processor_ms, best.lines_processor_ms, surface.counts.merged,
                surface.counts.merge_size_m, surface.grid.columns, surface.grid.rows,
                surface.grid.cell_size_m, isobaths.lines.size(), isobath_label(isobaths.interval_m).c_str());
    const Accuracy accuracy = accuracy_of(surface.grid);
    std::printf("    against the generated bottom: %.3f m root mean square, %.2f m at most; %zu of %zu cells "
                "inside the lake blank\n",
                accuracy.root_mean_square_m, accuracy.largest_m, accuracy.blank, accuracy.cells);
}

// The figures of how the isobaths draw a known bottom, on one line.
void print_quality(const char* name, const BottomMap& map, const IsobathQuality& quality) {
    std::printf(
        "    %s: %zu lines every %s (largest gap %.0f m%s, grid %zu x %zu of %.1f m): isobaths off by %.3f m "
        "root mean square; %.1f %% of %zu true crossings drawn (within %.0f m); %.1f %% of the length "
        "farther than %.0f m from a sounding; %.0f m on land; %zu closed lines shorter than %.0f m\n",
        name, quality.lines, isobath_label(map.isobaths.interval_m).c_str(), map.surface.largest_gap_m,
        map.surface.status == SurfaceStatus::built ? "" : ", no surface", map.surface.grid.columns,
        map.surface.grid.rows, map.surface.grid.cell_size_m, quality.root_mean_square_m,
        100.0 * quality.crossings_drawn_share, quality.true_crossings, crossing_tolerance_m,
        100.0 * quality.unmeasured_length_share, unmeasured_beyond_m, quality.on_land_m, quality.short_rings,
        short_ring_m);
}

std::vector<PointRecord> records_of(const std::vector<SonarFix>& fixes) {
    std::vector<PointRecord> points;
    points.reserve(fixes.size());
    for (const SonarFix& fix : fixes) {
        points.push_back(
            PointRecord::read("trkpt", fix.lat, fix.lon, fix.depth, std::nullopt, PointKind::trkpt));
    }
    return points;
}

std::vector<MetricPoint> places_of(const std::vector<PointRecord>& points, const ToMetres& to_metres) {
    std::vector<MetricPoint> places;
    places.reserve(points.size());
    for (const PointRecord& point : points) {
        places.push_back(to_metres({point.lon, point.lat}));
    }
    return places;
}

// North-south transects every 50 m across the tracked lake, within 95 % of its radius.
std::vector<Transect> lake_transects(double radius) {
    std::vector<Transect> transects;
    for (double x = -0.95 * radius; x <= 0.95 * radius; x += 50.0) {
        const double half = std::sqrt(0.95 * 0.95 * radius * radius - x * x);
        transects.push_back({{x, -half}, {x, half}});
    }
    return transects;
}

// A lake sounded along tracks as for the timings, 100,000 points at a 1 m interval, with the program's
// defaults but the window's grid.
void measure_tracked_lake_quality(const char* name, BottomSettings settings,
                                  double (*depth_at)(double, double), double noise_m) {
    const std::vector<PointRecord> points = sounded_lake(100'000, depth_at, noise_m);
    settings.interval_m = 1.0;
    const BottomMap map = make_bottom_map(std::vector<SoundingFile>{{"lake.gpx", points}}, settings);
    const ToMetres to_metres = [](const GeoPoint& point) {
        return MetricPoint{(point.lon - centre_lon) * metres_per_lon_degree(),
                           (point.lat - centre_lat) * metres_per_degree};
    };
    const TrueDepth truth = [depth_at](double x, double y) {
        return std::hypot(x, y) <= lake_radius_m ? depth_at(x, y) : std::nan("");
    };
    print_quality(name, map,
                  isobath_quality(map.isobaths, to_metres, truth, lake_transects(lake_radius_m),
                                  places_of(points, to_metres)));
}

const ToMetres generated_to_metres = [](const GeoPoint& point) {
    return MetricPoint{GeneratedFrame::x_of(point.lon), GeneratedFrame::y_of(point.lat)};
};

// The lake of the generated sonar files: a wandering boat, 100,000 fixes, at a 1 m interval.
void measure_wandering_lake_quality(const BottomSettings& window_settings) {
    const std::vector<PointRecord> points = records_of(generate_lake_track(100'000));
    BottomSettings settings = window_settings;
    settings.interval_m = 1.0;
    const BottomMap map = make_bottom_map(std::vector<SoundingFile>{{"lake.gpx", points}}, settings);
    const TrueDepth truth = [](double x, double y) {
        return std::hypot(x, y) <= generated_lake_radius_m ? lake_bottom_depth(x, y) : std::nan("");
    };
    print_quality("wandering lake, 100000 fixes, 1 m", map,
                  isobath_quality(map.isobaths, generated_to_metres, truth,
                                  lake_transects(generated_lake_radius_m * 0.93),
                                  places_of(points, generated_to_metres)));
}

// The river: transects across it every 20 m, reaching 10 m onto land on either side.
void measure_river_quality() {
    const std::vector<PointRecord> points = records_of(generate_river_survey());
    const BottomMap map = make_bottom_map(std::vector<SoundingFile>{{"river.gpx", points}}, BottomSettings{});
    std::vector<Transect> transects;
    const double reach = RiverBottom::half_width_m + 10.0;
    for (double along = -RiverBottom::length_m / 2.0 + 50.0; along < RiverBottom::length_m / 2.0 - 50.0;
         along += 20.0) {
        Transect transect;
        RiverBottom::place(along, -reach, transect.from.x, transect.from.y);
        RiverBottom::place(along, reach, transect.to.x, transect.to.y);
        transects.push_back(transect);
    }
    print_quality("river 100 m wide, zig-zag survey, defaults", map,
                  isobath_quality(map.isobaths, generated_to_metres, &RiverBottom::depth, transects,
                                  places_of(points, generated_to_metres)));
}

// The share of spots on a 10 m lattice inside the outermost tracks of the generated 10 MB lake that the
// default (automatic) gap paints.
void measure_auto_gap_lake() {
    SonarGpxOptions options;
    options.size_bytes = 10'000'000;
    const std::vector<PointRecord> points = records_of(generate_lake_track(lake_track_fix_count(options)));
    const BottomSurface surface = build_bottom_surface(std::vector<SoundingFile>{{"lake.gpx", points}}, {});
    std::size_t spots = 0;
    std::size_t painted = 0;
    const DepthGrid& grid = surface.grid;
    const double inside = 0.9 * generated_lake_radius_m;
    for (double y = -inside; y <= inside && surface.status == SurfaceStatus::built; y += 10.0) {
        for (double x = -inside; x <= inside; x += 10.0) {
            if (std::hypot(x, y) > inside) {
                continue;
            }
            ++spots;
            const double column =
                (GeneratedFrame::lon_of(x) - grid.west) / (grid.east - grid.west) * grid.columns;
            const double row =
                (GeneratedFrame::lat_of(y) - grid.south) / (grid.north - grid.south) * grid.rows;
            if (column >= 0.0 && row >= 0.0 && column < grid.columns && row < grid.rows &&
                !std::isnan(grid.depth(static_cast<std::size_t>(column), static_cast<std::size_t>(row)))) {
                ++painted;
            }
        }
    }
    std::printf(
        "    generated 10 MB lake (%zu fixes), automatic gap %.0f m: %.1f %% of %zu spots within %.0f m of "
        "its middle painted (target >= 90 %%)\n",
        points.size(), surface.largest_gap_m, spots > 0 ? 100.0 * painted / spots : 0.0, spots, inside);
}

// The chart for the unit, as the window makes it: the bottom and its isobaths, then mkgmap, the best of
// the runs (wall clock, the whole mkgmap process included).
void measure_chart(std::size_t count, const BottomSettings& settings, int runs) {
    const std::optional<MkgmapCommand> mkgmap = find_mkgmap_on_path();
    if (!mkgmap) {
        std::printf("chart %zu points: mkgmap is not installed (scripts/install-deps)\n", count);
        return;
    }
    const std::vector<PointRecord> points = sounded_lake(count);
    const std::vector<SoundingFile> files = {{"lake.gpx", points}};
    const TempFolder folder;
    double best_ms = 1e300;
    std::size_t lines = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const BottomMap map = make_bottom_map(files, settings);
        ChartRequest request;
        request.output = folder.path() / "lake.img";
        request.name = "lake";
        try {
            make_depth_chart(map.isobaths, request, *mkgmap);
        } catch (const ChartError& error) {
            std::printf("chart %zu points: %s\n", points.size(), error.what());
            return;
        }
        best_ms = std::min(best_ms, milliseconds_since(start));
        lines = map.isobaths.lines.size();
    }
    std::printf("chart %zu points: %.0f ms\n", points.size(), best_ms);
    std::printf("    %zu isobaths, IMG of %ju bytes (target: within 10000 ms)\n", lines,
                static_cast<std::uintmax_t>(std::filesystem::file_size(folder.path() / "lake.img")));
}

// One water of a situation, the faulted survey beside its clean twin: "situation: RMS x m (clean y m),
// crossings drawn a % (clean b %), short rings n (clean m)", then the lines and the status lines.
void print_season_water(const SeasonSituation& situation, std::size_t water, const SeasonRun& faulted,
                        const SeasonRun& clean, double bottom_processor_ms) {
    const WaterJudgement& bad = faulted.waters[water];
    const WaterJudgement& good = clean.waters[0];
    std::string name = situation.name;
    if (situation.waters.size() > 1) {
        name += " (" + situation.waters[water].name + ")";
    }
    std::printf("    %s: RMS %.3f m (clean %.3f m), crossings drawn %.1f %% (clean %.1f %%), short rings %zu "
                "(clean %zu)\n",
                name.c_str(), bad.quality.root_mean_square_m, good.quality.root_mean_square_m,
                100.0 * bad.quality.crossings_drawn_share, 100.0 * good.quality.crossings_drawn_share,
                bad.quality.short_rings, good.quality.short_rings);
    std::printf("        %zu lines (clean %zu", bad.quality.lines, good.quality.lines);
    if (situation.waters[water].clean_share < 1.0) {
        std::printf(" on %.0f %% of the water", 100.0 * situation.waters[water].clean_share);
    }
    std::printf(")");
    if (bad.rings_expected > 0) {
        std::printf(", known rings %zu of %zu (clean %zu)", bad.rings_found, bad.rings_expected,
                    good.rings_found);
    }
    std::printf(", %.0f m on land (clean %.0f m)", bad.quality.on_land_m, good.quality.on_land_m);
    std::printf("; bottom made in %.1f s of processor time; %s\n", bottom_processor_ms / 1000.0,
                situation.fault.c_str());
    const auto status = [](const SeasonRun& run) {
        return run.map.surface.status == SurfaceStatus::built ? bottom_map_status_text(run.map)
                                                              : "no bottom: " + run.map.surface.message;
    };
    std::printf("        status: %s\n        clean:  %s\n", status(faulted).c_str(), status(clean).c_str());
}

// Every situation at the sizes its fault was first measured at, one at a time; only those whose name holds
// `wanted` when it is not empty.
void measure_season_situations(const std::string& wanted) {
    const SeasonSize size = SeasonSize::measured();
    std::printf(
        "a season's faults against their clean twins (1 m interval; target: each as good as its twin):\n");
    for (const SeasonMaker& make : season_makers(size)) {
        const SeasonSituation situation = make(size);
        if (situation.name.find(wanted) == std::string::npos) {
            continue;
        }
        const double processor_start = processor_milliseconds();
        SeasonRun faulted;
        faulted.map = make_bottom_map(sounding_files_of(situation.files), situation.settings);
        const double bottom_processor_ms = processor_milliseconds() - processor_start;
        for (std::size_t water = 0; water < situation.waters.size(); ++water) {
            faulted.waters.push_back(judge_water(faulted.map.isobaths, situation.waters, water,
                                                 situation.waters[water].transects, situation.files));
        }
        for (std::size_t water = 0; water < situation.waters.size(); ++water) {
            print_season_water(situation, water, faulted, run_clean(situation, water), bottom_processor_ms);
        }
        std::fflush(stdout);
    }
    for (const SeasonSituation& alone : {only_at_anchor(size), offset_above_most_readings()}) {
        if (alone.name.find(wanted) == std::string::npos) {
            continue;
        }
        const BottomMap map = make_bottom_map(sounding_files_of(alone.files), alone.settings);
        std::printf("    %s (%s): %zu lines; %s\n", alone.name.c_str(), alone.fault.c_str(),
                    map.isobaths.lines.size(),
                    map.surface.status == SurfaceStatus::built
                        ? bottom_map_status_text(map).c_str()
                        : ("no bottom: " + map.surface.message).c_str());
    }
}

// The sonar logs in a folder and its subfolders, in the order of their paths.
std::vector<std::filesystem::path> gpx_files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".gpx") {
            paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A season's logs read as orvenil-convert reads them and their bottom made at a 1 m interval: the best of
// the runs by the whole (wall clock), with its reading and its bottom, and the processor time of each.
void measure_season_files(const std::filesystem::path& folder, int runs) {
    constexpr double whole_target_ms = 5000.0;
    constexpr double reading_target_ms = whole_target_ms / 2.0;
    const std::vector<std::filesystem::path> paths = gpx_files_in(folder);
    BottomSettings settings;
    settings.interval_m = 1.0;
    double best_whole_ms = 1e300, reading_ms = 0.0, bottom_ms = 0.0;
    double reading_processor_ms = 0.0, bottom_processor_ms = 0.0;
    std::size_t soundings = 0;
    BottomMap map;
    for (int run = 0; run < runs; ++run) {
        const double processor_start = processor_milliseconds();
        const auto start = std::chrono::steady_clock::now();
        std::vector<SonarFileTable> tables;
        for (const std::filesystem::path& path : paths) {
            tables.push_back(parse_sonar_gpx(path));
        }
        const double read_ms = milliseconds_since(start);
        const double processor_read = processor_milliseconds();
        const auto read = std::chrono::steady_clock::now();
        map = make_bottom_map(sounding_files(tables), settings);
        const double made_ms = milliseconds_since(read);
        if (read_ms + made_ms < best_whole_ms) {
            best_whole_ms = read_ms + made_ms;
            reading_ms = read_ms;
            bottom_ms = made_ms;
            reading_processor_ms = processor_read - processor_start;
            bottom_processor_ms = processor_milliseconds() - processor_read;
        }
        soundings = 0;
        for (const SonarFileTable& table : tables) {
            soundings += table.points.size();
        }
    }
    const auto verdict = [](double value, double limit) { return value <= limit ? "PASS" : "FAIL"; };
    std::printf("season of %zu files, %zu points, in process: reading %.0f ms, bottom %.0f ms, whole %.0f ms "
                "(best of %d, wall clock; processor time %.0f and %.0f ms)\n",
                paths.size(), soundings, reading_ms, bottom_ms, best_whole_ms, runs, reading_processor_ms,
                bottom_processor_ms);
    std::printf("    whole <= %.0f ms: %s; reading <= %.0f ms (half of it): %s\n", whole_target_ms,
                verdict(best_whole_ms, whole_target_ms), reading_target_ms,
                verdict(reading_ms, reading_target_ms));
    std::printf("    %s\n", map.surface.status == SurfaceStatus::built ? bottom_map_status_text(map).c_str()
                                                                       : map.surface.message.c_str());
}

} // namespace
} // namespace orvenil::bench

// Options, for profiling one size or weighing detail against time: --points N (repeatable), --runs R,
// --cells-across C, --max-surface-points P, --chart-points N (0: no chart), --situations 0 (no season's
// faults); --season FOLDER: only the season's logs in FOLDER, read and made into a bottom; --situation NAME:
// only the season's faults whose name holds NAME.
int main(int argc, char** argv) {
    orvenil::BottomSettings settings;
    settings.cells_across = orvenil::bench::window_cells_across;
    std::vector<std::size_t> counts;
    int runs = 3;
    std::size_t chart_points = 100'000;
    bool situations = true;
    std::string season_folder;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        if (option == "--season") {
            season_folder = argv[index + 1];
            continue;
        }
        if (option == "--situation") {
            orvenil::bench::measure_season_situations(argv[index + 1]);
            return 0;
        }
        const std::size_t value = std::stoul(argv[index + 1]);
        if (option == "--points") {
            counts.push_back(value);
        } else if (option == "--runs") {
            runs = static_cast<int>(value);
        } else if (option == "--cells-across") {
            settings.cells_across = value;
        } else if (option == "--chart-points") {
            chart_points = value;
        } else if (option == "--max-surface-points") {
            settings.max_surface_points = value;
        } else if (option == "--situations") {
            situations = value != 0;
        }
    }
    if (!season_folder.empty()) {
        orvenil::bench::measure_season_files(season_folder, runs);
        return 0;
    }
    if (counts.empty()) {
        counts = {1'000'000, 100'000};
    }
    std::printf("(best of %d runs; load average before: %s)\n", runs, orvenil::bench::load_average().c_str());
    for (std::size_t count : counts) {
        orvenil::bench::measure(count, settings, runs);
    }
    if (chart_points > 0) {
        orvenil::bench::measure_chart(chart_points, settings, runs);
    }
    std::printf(
        "(load average after: %s; targets: 1000000 points within 3000 ms together, 100000 within 500 ms)\n",
        orvenil::bench::load_average().c_str());
    std::printf(
        "isobaths against the known bottom (targets: river crossings >= 85 %%, nothing on land; at most 30 "
        "short closed lines on the lakes at 1 m, root mean square <= 0.15 m):\n");
    orvenil::bench::measure_tracked_lake_quality("tracked lake, 100000 points, 1 m", settings,
                                                 orvenil::bench::bottom_depth, 0.05);
    orvenil::bench::measure_tracked_lake_quality("flat-floored lake, 100000 points, noise 15 cm, 1 m",
                                                 settings, orvenil::bench::flat_floor_depth, 0.15);
    orvenil::bench::measure_wandering_lake_quality(settings);
    orvenil::bench::measure_river_quality();
    orvenil::bench::measure_auto_gap_lake();
    if (situations) {
        orvenil::bench::measure_season_situations("");
    }
    return 0;
}
