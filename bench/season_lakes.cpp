/*
 * Builds made-up sonar seasons over bottoms given by formulas, each with one known trouble in its
 * logs, so that a drawn map can be held against the true depth. A situation lays boat paths,
 * sounds them into points and puts the troubled logs in `files`; each water gets its depth
 * function and, where there is something to compare with, transects and clean logs. Parts of one
 * log are chained by time_after, so a part has to be sounded before the part that follows it.
 * sounding_files_of hands the logs over in memory, and write_season_gpx writes them as GPX.
 */
#include "season_lakes.h"

#include "sonar_gpx_generation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace orvenil::bench {
namespace {

// What the depth functions return on land, and what write_season_gpx puts for a missing depth or
// temperature.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Together with the fix rate this sets the distance between fixes: 5 m at 1 Hz, 1 m at 5 Hz.
constexpr double boat_speed_m_per_s = 5.0;
constexpr double one_hertz = 1.0;
constexpr double five_hertz = 5.0;
constexpr double tracks_apart_m = 20.0;
constexpr double interval_m = 1.0;
// Used twice in trips_from_one_ramp, for the length of the wait and for the soundings taken off
// each trip before the lake is sized; the two have to agree.
constexpr std::size_t ramp_wait_fixes = 600; // ten minutes at 1 Hz
constexpr std::size_t transects_across = 40;

// The radius of a round lake that `soundings` fill on lines this far apart with fixes this far apart.
double radius_for(double soundings, double line_spacing_m, double fix_spacing_m) {
    // Each sounding stands for a cell of line spacing by fix spacing, and the cells together fill
    // the circle. 100,000 soundings at 20 m by 5 m cover 10,000,000 m², a radius of about 1,784 m.
    return std::sqrt(soundings * line_spacing_m * fix_spacing_m / std::numbers::pi);
}

// A bowl with gentle ridges, half a metre at the shore, NaN beyond it.
BottomDepth ridged_bowl(double radius_m, double deepest_m) {
    // The numbers are captured by value, so the function stays usable after this call and keeps
    // the radius it was made with.
    return [radius_m, deepest_m](double x, double y) {
        // The squared distance from the middle as a share of the squared radius: 0 in the middle,
        // 1 at the shore. No square root is needed for the test or for the bowl's shape.
        const double share = (x * x + y * y) / (radius_m * radius_m);
        if (share > 1.0) {
            return nan;
        }
        // Stays between 0.7 and 1.0, so the ridges only ever make the bowl shallower than
        // `deepest_m`. In the middle the sine is 0 and the factor 0.85: a 15 m bowl reads 0.5 +
        // 14.5 * 0.85 = 12.8 m there.
        const double ridges = 0.85 + 0.15 * std::sin(x / 170.0) * std::cos(y / 230.0);
        return 0.5 + (deepest_m - 0.5) * (1.0 - share) * ridges;
    };
}

// A bump of the bottom, `depth_m` deeper at its middle, Gaussian with the spread given.
double hollow(double x, double y, const Place& middle, double depth_m, double spread_m) {
    // Falls off fast: a hollow of 3.5 m with a spread of 10 m still adds 2.1 m at 10 m from its
    // middle, 0.47 m at 20 m and 0.04 m at 30 m.
    const double squared = (x - middle.x) * (x - middle.x) + (y - middle.y) * (y - middle.y);
    return depth_m * std::exp(-squared / (2.0 * spread_m * spread_m));
}

// North-south lines across a round lake, within 95 % of its radius.
std::vector<Transect> across_round_lake(double radius_m) {
    std::vector<Transect> transects;
    const double reach = 0.95 * radius_m;
    // The lines run from -0.9 to 0.9 of the radius with both ends included, so 40 lines have 39
    // gaps between them.
    const double step = 2.0 * 0.9 * radius_m / static_cast<double>(transects_across - 1);
    // Adding `step` again and again may land a hair beyond the end; the 1e-9 keeps the last line
    // in.
    for (double x = -0.9 * radius_m; x <= 0.9 * radius_m + 1e-9; x += step) {
        // Half the chord of the circle of `reach` at this x. As x stays within 0.9 of the radius
        // and `reach` is 0.95 of it, the root is never taken of a negative number; the outermost
        // lines are still 0.3 of the radius long each way.
        const double half = std::sqrt(reach * reach - x * x);
        transects.push_back({{x, -half}, {x, half}});
    }
    return transects;
}

// Lines both ways across a small place, every `step_m`, reaching `reach_m` from its middle.
std::vector<Transect> across_spot(const Place& middle, double reach_m, double half_width_m, double step_m) {
    std::vector<Transect> transects;
    // One north-south and one west-east line per offset, both edges included: a half width of 24 m
    // in steps of 4 m gives 13 offsets and 26 lines.
    for (double offset = -half_width_m; offset <= half_width_m + 1e-9; offset += step_m) {
        transects.push_back(
            {{middle.x + offset, middle.y - reach_m}, {middle.x + offset, middle.y + reach_m}});
        transects.push_back(
            {{middle.x - reach_m, middle.y + offset}, {middle.x + reach_m, middle.y + offset}});
    }
    return transects;
}

// Only the contour interval and the surface's point limit are set; the other settings keep their
// defaults. The `interval_m` on the right is the 1 m constant above, not the field.
BottomSettings one_metre_lines(const SeasonSize& size) {
    BottomSettings settings;
    settings.interval_m = interval_m;
    settings.max_surface_points = size.max_surface_points;
    return settings;
}

// The points come by value and are moved on, so a caller passing a named vector keeps its own and
// can put the same points into several files.
SeasonFile log_file(std::string folder, std::string name, std::vector<PointRecord> points) {
    return {std::move(folder), std::move(name), std::move(points)};
}

// Noise, bias and position error keep the defaults of SounderSettings; a situation that needs
// others changes them on the result, as anchored_stay does with the noise.
SounderSettings sounder(double fixes_per_second, double first_fix_time, std::uint64_t seed) {
    SounderSettings settings;
    settings.fix_interval_s = 1.0 / fixes_per_second;
    settings.first_fix_time = first_fix_time;
    settings.seed = seed;
    return settings;
}

// A round lake of the size `soundings` fill on lines 20 m apart at 5 m/s, its bottom 0.5 to 15 m.
struct RoundLake {
    // Has to stay declared before `depth`, because members are initialised in this order and
    // `depth` is made from the radius. The depth function holds its own copy of the radius, so
    // whoever changes `radius_m` later has to make a new `depth` too.
    double radius_m;
    BottomDepth depth;
    SeasonFrame frame;

    RoundLake(double soundings, double fixes_per_second)
        : radius_m(radius_for(soundings, tracks_apart_m, boat_speed_m_per_s / fixes_per_second)),
          depth(ridged_bowl(radius_m, 15.0)) {}

    // The transects follow `radius_m` as it is now, so a lake whose radius is replaced after
    // construction must have its new one before this is called.
    SeasonWater water(std::string name) const {
        SeasonWater water;
        water.name = std::move(name);
        water.frame = frame;
        water.depth = depth;
        water.transects = across_round_lake(radius_m);
        return water;
    }
};

// The lines of a round lake sounded at the rate given.
std::vector<PointRecord> survey_of(const RoundLake& lake, double fixes_per_second, double first_fix_time,
                                   std::uint64_t seed) {
    // The rate has to be the one the lake was made with; only then do the lines hold about the
    // number of soundings the lake was sized for.
    const double spacing = boat_speed_m_per_s / fixes_per_second;
    return sound_path(survey_lines(lake.depth, lake.radius_m, tracks_apart_m, spacing), lake.depth,
                      lake.frame, sounder(fixes_per_second, first_fix_time, seed));
}

// A path split in two at its middle.
std::pair<BoatPath, BoatPath> halves(const BoatPath& path) {
    // With an odd number of fixes the middle one opens the second half: 5 fixes split into 2 and
    // 3, and none is lost or doubled.
    const auto middle = path.begin() + static_cast<std::ptrdiff_t>(path.size() / 2);
    return {BoatPath(path.begin(), middle), BoatPath(middle, path.end())};
}

// The depth where the ridged bowl reads `depth_m` on its west-east axis, found by halving.
double east_of_middle_at_depth(const BottomDepth& bottom, double radius_m, double depth_m) {
    // `deeper` marks a place deeper than `depth_m` and `shallower` one that is not, and each
    // halving keeps it so. That needs a middle deeper than the depth sought and a shore shallower
    // than it.
    double deeper = 0.0;
    double shallower = radius_m;
    // Sixty halvings bring a radius of 600 m down to less than a double can tell apart there, so
    // no test for an early end is needed.
    for (int step = 0; step < 60; ++step) {
        const double middle = (deeper + shallower) / 2.0;
        (bottom(middle, 0.0) > depth_m ? deeper : shallower) = middle;
    }
    return deeper;
}

// A river winding east, `length_m` long and 50 m wide, with pools and shallows along its middle.
class WindingRiver {
public:
    static constexpr double half_width_m = 25.0;

    // Lengths and positions along the river are counted on the x axis, not along the winding
    // middle line, which is longer. Zig-zag legs, cross sections and `along_of` all use this
    // measure.
    explicit WindingRiver(double length_m) : length_m_(length_m) {}

    double depth(double x, double y) const {
        // The bottom is built across the river, so the place is first turned into a position along
        // the middle line and a distance from it.
        const double along = nearest_middle_x(x, y);
        const double offset = offset_from_middle(x, y, along);
        // Land is anything beyond a bank or beyond either end of the river, which cuts it off
        // straight.
        if (std::abs(offset) > half_width_m || std::abs(along) > length_m_ / 2.0) {
            return nan;
        }
        // Runs between 2.5 m in the shallows and 4.5 m in the pools, one of each every 900 m.
        const double middle = 3.5 + 1.0 * std::sin(2.0 * std::numbers::pi * along / pool_m);
        const double share = (half_width_m - std::abs(offset)) / half_width_m;
        // `share` is 0 at a bank and 1 in the middle; the quarter sine makes steep banks and a
        // flat middle. Half-way to the bank, where the middle is 3.5 m deep, it gives 0.5 + 3.0 *
        // 0.71 = 2.6 m.
        return 0.5 + (middle - 0.5) * std::sin(std::numbers::pi / 2.0 * share);
    }

    // Steps off the middle line at right angles to it, to the north for a positive offset.
    // offset_from_middle measures along the same normal, so the two must keep the same sign.
    Place place(double along, double offset) const {
        const double slope = slope_at(along);
        const double norm = std::sqrt(1.0 + slope * slope);
        return {along - offset * slope / norm, middle_y(along) + offset / norm};
    }

    // Bank to bank, a metre off each, touching one bank every `leg_advance_m` along the river.
    BoatPath zig_zag(double leg_advance_m, double fix_spacing_m) const {
        BoatPath path;
        const double reach = half_width_m - 1.0;
        double side = -1.0;
        // A leg that would run past the river's end is left out, so the survey may stop up to one
        // leg short of it.
        for (double start = -length_m_ / 2.0; start + leg_advance_m <= length_m_ / 2.0;
             start += leg_advance_m) {
            const Place from = place(start, side * reach);
            const Place to = place(start + leg_advance_m, -side * reach);
            // `passage` leaves out both ends, so the start is added here; the far end of a leg is
            // the start of the next one and would be doubled if it were added too. The last leg's
            // far end is not logged.
            path.push_back(from);
            const BoatPath leg = passage(from, to, fix_spacing_m);
            path.insert(path.end(), leg.begin(), leg.end());
            side = -side;
        }
        return path;
    }

    // Across the river every `step_m`, reaching 10 m onto land on either side, from `from_m` to `to_m`
    // along it.
    std::vector<Transect> cross_sections(double from_m, double to_m, double step_m) const {
        // `along` is the x on the middle line where the section crosses it; the section itself is
        // tilted to stand square to the river. An empty range gives no sections.
        std::vector<Transect> transects;
        for (double along = from_m; along <= to_m; along += step_m) {
            const Place left = place(along, -(half_width_m + 10.0));
            const Place right = place(along, half_width_m + 10.0);
            transects.push_back({{left.x, left.y}, {right.x, right.y}});
        }
        return transects;
    }

    double length_m() const { return length_m_; }
    double along_of(double x, double y) const { return nearest_middle_x(x, y); }

private:
    // The middle line swings 150 m to either side once in 1,500 m. Pools come every 900 m, so
    // bends and pools fall into the same step again only after 4,500 m, and the bends in between
    // differ in depth.
    static constexpr double swing_m = 150.0;
    static constexpr double bend_m = 1500.0;
    static constexpr double pool_m = 900.0;

    static double middle_y(double x) { return swing_m * std::sin(2.0 * std::numbers::pi * x / bend_m); }
    static double slope_at(double x) {
        return swing_m * 2.0 * std::numbers::pi / bend_m * std::cos(2.0 * std::numbers::pi * x / bend_m);
    }
    // The second derivative of the middle line, needed only for the Newton step in
    // nearest_middle_x.
    static double curvature_at(double x) {
        const double k = 2.0 * std::numbers::pi / bend_m;
        return -swing_m * k * k * std::sin(k * x);
    }
    // Newton's method on the squared distance; the bends are far wider than the river.
    static double nearest_middle_x(double x, double y) {
        // Starting from the place's own x is close enough because the tightest bend has a radius
        // of some 380 m against banks 25 m from the middle.
        double along = x;
        for (int step = 0; step < 8; ++step) {
            const double dy = middle_y(along) - y;
            // First and second derivative of half the squared distance to the middle line. Near
            // the river the curvature term is at most about a tenth, so `second` stays clearly
            // above 0 and the step goes towards the minimum. There is no test for convergence,
            // just eight steps.
            const double gradient = (along - x) + dy * slope_at(along);
            const double second = 1.0 + slope_at(along) * slope_at(along) + dy * curvature_at(along);
            along -= gradient / second;
        }
        return along;
    }
    static double offset_from_middle(double x, double y, double along) {
        // The offset from the nearest point, projected on the unit normal: positive north of the
        // middle line, negative south of it.
        const double slope = slope_at(along);
        return ((y - middle_y(along)) - slope * (x - along)) / std::sqrt(1.0 + slope * slope);
    }

    double length_m_;
};

// Passes straight through a place at `count` headings spread over half a turn, each `length_m` long, the
// boat turning from the end of one to the start of the next.
BoatPath passes_through(const Place& middle, std::size_t count, double length_m, double fix_spacing_m) {
    BoatPath path;
    for (std::size_t pass = 0; pass < count; ++pass) {
        // Half a turn is enough, since a heading and its opposite run along the same line. `count`
        // itself is not reached, so the first line is not sailed again.
        const double heading = std::numbers::pi * static_cast<double>(pass) / static_cast<double>(count);
        // Every other pass is sailed the other way, so it starts close to where the last one
        // ended. With 32 passes of 240 m the turn is some 12 m long instead of a run back across
        // the whole length.
        const double direction = pass % 2 == 0 ? 1.0 : -1.0;
        const Place from{middle.x - direction * length_m / 2.0 * std::cos(heading),
                         middle.y - direction * length_m / 2.0 * std::sin(heading)};
        const Place to{middle.x + direction * length_m / 2.0 * std::cos(heading),
                       middle.y + direction * length_m / 2.0 * std::sin(heading)};
        if (!path.empty()) {
            // Neither end is in the turn: its start is already the path's last place and its end
            // is added just below.
            const BoatPath turn = passage(path.back(), from, fix_spacing_m);
            path.insert(path.end(), turn.begin(), turn.end());
        }
        path.push_back(from);
        const BoatPath line = passage(from, to, fix_spacing_m);
        path.insert(path.end(), line.begin(), line.end());
        path.push_back(to);
    }
    return path;
}

std::vector<PointRecord> points_within(const std::vector<PointRecord>& points, const SeasonFrame& frame,
                                       const std::vector<Place>& middles, double reach_m) {
    std::vector<PointRecord> kept;
    for (const PointRecord& point : points) {
        // Judged by the logged position, error included, and not by the boat's true place. A point
        // near several middles is still kept once, and the order of the log stays.
        const double x = frame.x_of(point.lon);
        const double y = frame.y_of(point.lat);
        if (std::any_of(middles.begin(), middles.end(), [&](const Place& middle) {
                return std::hypot(x - middle.x, y - middle.y) <= reach_m;
            })) {
            kept.push_back(point);
        }
    }
    return kept;
}

std::filesystem::path utf8_path(const std::string& text) {
    // Going through u8string has the bytes read as UTF-8 on every platform; a plain string would
    // be read in the system's own encoding on Windows and garble the Cyrillic folder names.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

SeasonSize SeasonSize::measured() {
    // The fix count comes from the generator itself, so the lake near Moscow follows its idea of a
    // 10 MB log.
    SonarGpxOptions ten_megabytes;
    ten_megabytes.size_bytes = 10'000'000;
    // The values are given by position, here and in small(), so they have to follow the order of
    // the fields of SeasonSize.
    return {100'000,
            7200.0,
            858'000,
            20'000.0,
            100,
            10'000,
            lake_track_fix_count(ten_megabytes),
            BottomSettings{}.max_surface_points};
}

SeasonSize SeasonSize::small() {
    // The 0 leaves the 5 km lake out of season_makers, and the surface gets a fifth of the default
    // point limit to go with the smaller logs.
    return {20'000, 3600.0, 0, 8'000.0, 10, 2'500, 20'000, BottomSettings{}.max_surface_points / 5};
}

// Hands out functions instead of finished situations, so each season's logs are built only when
// its maker is called. only_at_anchor and offset_above_most_readings are not in the list and have
// to be called by themselves.
std::vector<SeasonMaker> season_makers(const SeasonSize& size) {
    std::vector<SeasonMaker> makers = {
        [](const SeasonSize& at) { return anchored_stay(at, one_hertz); },
        [](const SeasonSize& at) { return anchored_stay(at, five_hertz); },
        same_file_twice,
        [](const SeasonSize& at) { return dropouts_at_five_hertz(at, DropoutReading::zero); },
        [](const SeasonSize& at) { return dropouts_at_five_hertz(at, DropoutReading::lost_bottom); },
        [](const SeasonSize& at) { return dropouts_at_five_hertz(at, DropoutReading::double_echo); },
        densely_surveyed_spot,
        hole_crossed_many_times,
    };
    // five_kilometre_lake divides by this count, so a size without big-lake soundings must not
    // reach it.
    if (size.big_lake_soundings > 0) {
        makers.emplace_back(five_kilometre_lake);
    }
    for (const SeasonMaker& maker :
         {SeasonMaker(trips_from_one_ramp), SeasonMaker(two_logs_of_one_name), SeasonMaker(long_river),
          SeasonMaker(negative_offset_with_spikes), SeasonMaker(lakes_far_apart)}) {
        makers.push_back(maker);
    }
    return makers;
}

SeasonSituation anchored_stay(const SeasonSize& size, double fixes_per_second) {
    // The number of soundings is the same at either rate, so the lake shrinks with the closer
    // fixes: 100,000 soundings make a radius of 1,784 m at 1 Hz but 798 m at 5 Hz.
    const RoundLake lake(static_cast<double>(size.survey_soundings), fixes_per_second);
    const double spacing = boat_speed_m_per_s / fixes_per_second;
    const auto [before, after] = halves(survey_lines(lake.depth, lake.radius_m, tracks_apart_m, spacing));
    // The stay is fixed in time, not in fixes: 7,200 s are 7,200 fixes at 1 Hz and 36,000 at 5 Hz,
    // all within a few metres.
    const auto stay_fixes = static_cast<std::size_t>(size.stay_seconds * fixes_per_second);
    const BoatPath stay = held_in_place({0.0, 0.0}, stay_fixes, 1.0 / fixes_per_second, 5.0, 3.0, 0x57a1);

    // Survey, stay and survey are sounded apart, each clock starting from the last fix of the part
    // before. They have their own seeds, so the errors do not repeat from part to part.
    const std::vector<PointRecord> first =
        sound_path(before, lake.depth, lake.frame, sounder(fixes_per_second, season_morning(10), 0xa11));
    SounderSettings at_anchor = sounder(fixes_per_second, time_after(first, 1.0 / fixes_per_second), 0xa12);
    // Twice the default noise, so the readings piled up in one spot disagree more than those along
    // the lines.
    at_anchor.depth_noise_m = 0.1;
    const std::vector<PointRecord> anchored = sound_path(stay, lake.depth, lake.frame, at_anchor);
    const std::vector<PointRecord> second =
        sound_path(after, lake.depth, lake.frame,
                   sounder(fixes_per_second, time_after(anchored, 1.0 / fixes_per_second), 0xa13));

    SeasonSituation situation;
    situation.name = fixes_per_second > one_hertz ? "stay at anchor, 5 Hz" : "stay at anchor, 1 Hz";
    situation.fault = "the survey with a stay at anchor within 8 m of the middle";
    situation.settings = one_metre_lines(size);
    situation.waters.push_back(lake.water("lake"));
    // The twin is the same survey, fix for fix, without the stay; it keeps a gap in time as long
    // as the stay was.
    situation.waters[0].clean_files.push_back(log_file("", "Current.gpx", concatenated({&first, &second})));
    situation.files.push_back(log_file("", "Current.gpx", concatenated({&first, &anchored, &second})));
    return situation;
}

SeasonSituation same_file_twice(const SeasonSize& size) {
    const RoundLake lake(static_cast<double>(size.survey_soundings), one_hertz);
    std::vector<PointRecord> points = survey_of(lake, one_hertz, season_morning(12), 0xd0b1);
    add_dropouts(points, {DropoutReading::lost_bottom}, 300, 2, 3, 0xd0b2);

    SeasonSituation situation;
    situation.name = "same file twice";
    situation.fault =
        "one log with 80 m readings in twos and threes, given twice (a re-exported Current.gpx)";
    situation.settings = one_metre_lines(size);
    situation.waters.push_back(lake.water("lake"));
    // The 80 m readings are in the twin as well, since `points` was changed before any copy was
    // made. What sets the two sides apart is only the second copy of the log.
    situation.waters[0].clean_files.push_back(log_file("Garmin", "Current.gpx", points));
    situation.files.push_back(log_file("Garmin", "Current.gpx", points));
    // Same name in another folder: sounding_files_of then tells the two apart by folder, and
    // write_season_gpx does not write one over the other.
    situation.files.push_back(log_file("Копия", "Current.gpx", points));
    return situation;
}

SeasonSituation dropouts_at_five_hertz(const SeasonSize& size, DropoutReading reading) {
    const RoundLake lake(static_cast<double>(size.survey_soundings), five_hertz);
    const std::vector<PointRecord> clean = survey_of(lake, five_hertz, season_morning(14), 0xd5a1);
    // A copy, so that log and twin agree in every reading outside the runs.
    std::vector<PointRecord> faulted = clean;
    // At 5 Hz a run of 6 to 15 readings lasts 1.2 to 3 seconds, or 6 to 15 m of track. Too long to
    // be a single spike among good neighbours.
    add_dropouts(faulted, {reading}, 500, 6, 15, 0xd5a2);

    SeasonSituation situation;
    // A new DropoutReading needs a case of its own here, or its situation goes without a name.
    switch (reading) {
    case DropoutReading::zero:
        situation.name = "dropouts reading 0 m";
        break;
    case DropoutReading::lost_bottom:
        situation.name = "dropouts reading 80 m";
        break;
    case DropoutReading::double_echo:
        situation.name = "dropouts reading a double echo";
        break;
    case DropoutReading::false_shallow:
        situation.name = "dropouts reading shallow";
        break;
    }
    situation.fault = "a 5 Hz log with runs of 6 to 15 false readings";
    situation.settings = one_metre_lines(size);
    situation.waters.push_back(lake.water("lake"));
    situation.waters[0].clean_files.push_back(log_file("", "Current.gpx", clean));
    situation.files.push_back(log_file("", "Current.gpx", faulted));
    return situation;
}

SeasonSituation densely_surveyed_spot(const SeasonSize& size) {
    constexpr double lines_apart_m = 100.0;
    constexpr double spot_side_share =
        0.17; // of the radius: some 300 m at the small size, 680 m at the large
    constexpr double spot_margin_m = 50.0;
    // Sized for the wide lines alone: 100,000 soundings give a radius of some 3,990 m. The dense
    // lines come on top, about 18,000 fixes on a spot 680 m across.
    const double radius =
        radius_for(static_cast<double>(size.survey_soundings), lines_apart_m, boat_speed_m_per_s);
    // Made with no soundings, so radius and depth are placeholders; both are replaced together in
    // the next lines, before anything reads them.
    RoundLake lake(0.0, one_hertz);
    lake.radius_m = radius;
    lake.depth = ridged_bowl(radius, 15.0);
    // A favourite hump in the middle of the lake, where most of a season's fishing happens.
    const Place spot{0.0, 0.0};
    const double spot_side_m = spot_side_share * radius;
    // A square around the spot, captured by value. survey_lines asks it about each place, so the 5
    // m lines are sailed over the whole lake but kept only here.
    const auto in_spot = [spot, spot_side_m](const Place& place) {
        return std::abs(place.x - spot.x) <= spot_side_m / 2.0 &&
               std::abs(place.y - spot.y) <= spot_side_m / 2.0;
    };
    const std::vector<PointRecord> lines =
        sound_path(survey_lines(lake.depth, radius, lines_apart_m, boat_speed_m_per_s), lake.depth,
                   lake.frame, sounder(one_hertz, season_morning(16), 0xc0e1));
    const std::vector<PointRecord> dense =
        sound_path(survey_lines(lake.depth, radius, 5.0, boat_speed_m_per_s, in_spot), lake.depth, lake.frame,
                   sounder(one_hertz, time_after(lines, 1.0), 0xc0e2));

    SeasonSituation situation;
    situation.name = "densely surveyed spot";
    situation.fault = "lines 100 m apart and a spot a sixth of the radius across surveyed on lines 5 m apart";
    situation.settings = one_metre_lines(size);
    SeasonWater water = lake.water("lake");
    // Judged away from the spot: the spot itself is drawn either way.
    water.transects.clear();
    // Half the spot plus a margin: 339 + 50 = 389 m at the large size.
    const double reach = spot_side_m / 2.0 + spot_margin_m;
    for (const Transect& transect : across_round_lake(radius)) {
        if (std::abs(transect.from.x - spot.x) > reach) {
            water.transects.push_back(transect);
            continue;
        }
        // A line through the spot becomes two, one from the southern shore up to the margin and
        // one from the margin to the northern shore. This relies on across_round_lake giving the
        // southern end as `from`.
        water.transects.push_back({transect.from, {transect.from.x, spot.y - reach}});
        water.transects.push_back({{transect.to.x, spot.y + reach}, transect.to});
    }
    // The twin has only the wide lines, so any difference away from the spot comes from the dense
    // part.
    water.clean_files.push_back(log_file("", "Current.gpx", lines));
    situation.waters.push_back(std::move(water));
    situation.files.push_back(log_file("", "Current.gpx", concatenated({&lines, &dense})));
    return situation;
}

SeasonSituation hole_crossed_many_times(const SeasonSize& size) {
    constexpr double lines_apart_m = 60.0;
    // Lies between two whole metres, so no contour of the 1 m interval runs over the flat floor,
    // where the noise of 5 cm would tear it up.
    constexpr double floor_m = 8.2;
    constexpr double hole_depth_m = 3.5;
    constexpr double hole_spread_m = 10.0; // some 40 m across
    constexpr std::size_t passes = 32;
    const double radius =
        radius_for(static_cast<double>(size.survey_soundings), lines_apart_m, boat_speed_m_per_s);
    // Half-way between two lines, so that no line of the survey crosses the hole's middle.
    const double first_line = -radius + lines_apart_m / 2.0;
    // Counts whole spacings to the line nearest the lake's middle and adds half a spacing. With a
    // radius of 3,090 m that is -3,060 + 60 * 52 + 30 = 90 m; for any radius the hole lies 30 to
    // 90 m north of the middle.
    const Place hole{0.0,
                     first_line + lines_apart_m * std::round(radius / lines_apart_m) + lines_apart_m / 2.0};
    const BottomDepth depth = [radius, hole, floor_m](double x, double y) {
        const double share = (x * x + y * y) / (radius * radius);
        if (share > 1.0) {
            return nan;
        }
        // The bowl is cut off flat at the floor from the middle out to some 86 % of the radius, so
        // around the hole nothing but the hollow shapes the bottom. Its deepest point is 8.2 + 3.5
        // = 11.7 m.
        return std::min(0.5 + 30.0 * (1.0 - share), floor_m) +
               hollow(x, y, hole, hole_depth_m, hole_spread_m);
    };
    const SeasonFrame frame;
    const std::vector<PointRecord> lines =
        sound_path(survey_lines(depth, radius, lines_apart_m, boat_speed_m_per_s), depth, frame,
                   sounder(one_hertz, season_morning(18), 0x401e));
    // All passes meet in the middle and fan out from it: neighbouring ones are some 2 m apart at
    // 20 m from the middle and 6 m apart at 60 m.
    const std::vector<PointRecord> crossings =
        sound_path(passes_through(hole, passes, 240.0, boat_speed_m_per_s), depth, frame,
                   sounder(one_hertz, time_after(lines, 1.0), 0x401f));
    const auto near_hole = [hole](const Place& place) {
        return std::abs(place.x - hole.x) <= 60.0 && std::abs(place.y - hole.y) <= 60.0;
    };
    // Starts at the same time as `crossings`, which does no harm because the two never go into one
    // log.
    const std::vector<PointRecord> dense_lines =
        sound_path(survey_lines(depth, radius, 5.0, boat_speed_m_per_s, near_hole), depth, frame,
                   sounder(one_hertz, time_after(lines, 1.0), 0x4020));
    const std::vector<PointRecord> dense_columns =
        sound_path(survey_columns(depth, radius, 5.0, boat_speed_m_per_s, near_hole), depth, frame,
                   sounder(one_hertz, time_after(dense_lines, 1.0), 0x4021));

    SeasonSituation situation;
    situation.name = "hole crossed 32 times";
    situation.fault = "a hole 40 m across, crossed 32 times, in a lake of lines 60 m apart";
    situation.settings = one_metre_lines(size);
    SeasonWater water;
    water.name = "lake";
    water.frame = frame;
    water.depth = depth;
    // Reaches 45 m out, past the outermost ring, which is some 17 m from the middle.
    water.transects = across_spot(hole, 45.0, 24.0, 4.0);
    // 9, 10 and 11 m: some 108, 72 and 42 m long.
    water.known_rings.push_back({hole, 30.0, 3});
    // The twin: the same lines, the hole surveyed on a 5 m lattice instead.
    water.clean_files.push_back(
        log_file("", "Current.gpx", concatenated({&lines, &dense_lines, &dense_columns})));
    situation.waters.push_back(std::move(water));
    situation.files.push_back(log_file("", "Current.gpx", concatenated({&lines, &crossings})));
    return situation;
}

SeasonSituation five_kilometre_lake(const SeasonSize& size) {
    constexpr double radius = 2500.0;
    constexpr double spot_depth_m = 3.5;
    constexpr double spot_spread_m = 10.0;
    const std::vector<Place> spots = {{-400.0, 250.0}, {350.0, -300.0}};
    const BottomDepth depth = [spots](double x, double y) {
        const double share = (x * x + y * y) / (radius * radius);
        if (share > 1.0) {
            return nan;
        }
        // Stays between 0.8 and 1.0. At the first spot the lake is 11.8 m deep, and the hollow
        // brings it to 15.3 m, just enough for a 15 m ring.
        const double ridges = 0.9 + 0.1 * std::sin(x / 170.0) * std::cos(y / 230.0);
        double bottom = 0.5 + 13.5 * (1.0 - share) * ridges;
        for (const Place& spot : spots) {
            bottom += hollow(x, y, spot, spot_depth_m, spot_spread_m);
        }
        return bottom;
    };
    // Here the lake is given and the spacing follows: the area over the line spacing is 982 km of
    // track, and 858,000 soundings on it lie 1.14 m apart, which at 5 Hz is a boat doing 5.7 m/s.
    const double track_length = std::numbers::pi * radius * radius / tracks_apart_m;
    const double spacing = track_length / static_cast<double>(size.big_lake_soundings);
    const SeasonFrame frame;
    const std::vector<PointRecord> points =
        sound_path(survey_lines(depth, radius, tracks_apart_m, spacing), depth, frame,
                   sounder(five_hertz, season_morning(20), 0xb16));

    SeasonSituation situation;
    situation.name = "5 km lake";
    situation.fault = "a lake 5 km across, two deep spots with a 15 m ring each";
    situation.settings = one_metre_lines(size);
    SeasonWater water;
    water.name = "lake";
    water.frame = frame;
    water.depth = depth;
    for (const Place& spot : spots) {
        const std::vector<Transect> around = across_spot(spot, 40.0, 25.0, 5.0);
        water.transects.insert(water.transects.end(), around.begin(), around.end());
        water.known_rings.push_back({spot, 30.0, 1});
    }
    // The twin: the same fixes within 400 m of the spots, a small survey of its own.
    water.clean_files.push_back(log_file("", "Current.gpx", points_within(points, frame, spots, 400.0)));
    situation.waters.push_back(std::move(water));
    situation.files.push_back(log_file("", "Current.gpx", points));
    return situation;
}

SeasonSituation trips_from_one_ramp(const SeasonSize& size) {
    // Each trip sails from the ramp to its own band of lines and back: the lake is as large as the trips'
    // soundings fill with their passages (some two radii a trip) counted in.
    const double trips = static_cast<double>(size.trips);
    // A lake of radius r takes r² / per_fix fixes for its lines, as each fix covers 20 m by 5 m.
    const double per_fix = tracks_apart_m * boat_speed_m_per_s / std::numbers::pi;
    // Two radii of passage per trip at 5 m per fix, for all trips together; multiplied by r this
    // gives the fixes spent on the way.
    const double passage_fixes_per_metre = 2.0 * trips / boat_speed_m_per_s;
    // The fixes left once the waits are taken off. `trip_soundings` has to be above the 600 of the
    // wait: at 600 the lake has no size at all.
    const double surveyed = trips * (static_cast<double>(size.trip_soundings) - ramp_wait_fixes);
    // The positive root of r² / per_fix + passage_fixes_per_metre * r = surveyed. For 100 trips of
    // 10,000 soundings that is 940,000 fixes and a radius of about 4,870 m, some 745,000 of them
    // on lines and 195,000 on passages.
    const double radius =
        (-passage_fixes_per_metre +
         std::sqrt(passage_fixes_per_metre * passage_fixes_per_metre + 4.0 * surveyed / per_fix)) /
        (2.0 / per_fix);
    RoundLake lake(0.0, one_hertz);
    lake.radius_m = radius;
    lake.depth = ridged_bowl(radius, 15.0);
    // Just inside the southern shore, where there is still water to read a depth from.
    const Place ramp{0.0, -0.96 * radius};
    const BoatPath lines = survey_lines(lake.depth, radius, tracks_apart_m, boat_speed_m_per_s);

    SeasonSituation situation;
    situation.name = "trips from one ramp";
    situation.fault = "trips on different days, each starting with 10 min at the same ramp";
    situation.settings = one_metre_lines(size);
    SeasonWater water = lake.water("lake");
    for (std::size_t trip = 0; trip < size.trips; ++trip) {
        // Multiplying before dividing makes each band end where the next begins, with no fix lost
        // or doubled: 10 fixes for 3 trips split into 3, 3 and 4. There have to be at least as
        // many fixes as trips, since `band.front()` needs a band that is not empty.
        const auto band_start = lines.begin() + static_cast<std::ptrdiff_t>(lines.size() * trip / size.trips);
        const auto band_end =
            lines.begin() + static_cast<std::ptrdiff_t>(lines.size() * (trip + 1) / size.trips);
        const BoatPath band(band_start, band_end);
        // The trip's number goes into the seed, so every wait is at the same ramp but wanders in
        // its own way.
        const BoatPath wait = held_in_place(ramp, ramp_wait_fixes, 1.0, 1.2, 0.8, 0x4a3e + trip);
        const BoatPath survey = joined({passage(ramp, band.front(), boat_speed_m_per_s), band,
                                        passage(band.back(), ramp, boat_speed_m_per_s)});
        const std::vector<PointRecord> waiting =
            sound_path(wait, lake.depth, lake.frame, sounder(one_hertz, season_morning(trip), 0x4a00 + trip));
        const std::vector<PointRecord> sailing = sound_path(
            survey, lake.depth, lake.frame, sounder(one_hertz, time_after(waiting, 1.0), 0x4b00 + trip));
        std::string name = std::to_string(trip + 1);
        // Pads to three digits so that names sort in the order of the trips: 7 becomes 007. The
        // `min` keeps the subtraction from wrapping below zero for 1000 and up.
        name = "Trip " + std::string(3 - std::min<std::size_t>(3, name.size()), '0') + name + ".gpx";
        // The twin of each trip leaves out the wait and keeps the sailing with its times
        // unchanged.
        water.clean_files.push_back(log_file("", name, sailing));
        situation.files.push_back(log_file("", name, concatenated({&waiting, &sailing})));
    }
    situation.waters.push_back(std::move(water));
    return situation;
}

SeasonSituation two_logs_of_one_name(const SeasonSize& size) {
    constexpr double lines_apart_m = 2.0 * tracks_apart_m;
    constexpr double lower_water_m = 1.5;
    const RoundLake lake(static_cast<double>(size.survey_soundings), one_hertz);
    // Last year's lines run west-east and this year's north-south, so the logs cross all over the
    // lake. The 366 days step back over the leap day of 2024 to the same date of 2023.
    const std::vector<PointRecord> last_year =
        sound_path(survey_lines(lake.depth, lake.radius_m, lines_apart_m, boat_speed_m_per_s), lake.depth,
                   lake.frame, sounder(one_hertz, season_morning(40) - 366.0 * 86'400.0, 0x2023));
    const BoatPath columns = survey_columns(lake.depth, lake.radius_m, lines_apart_m, boat_speed_m_per_s);
    const std::vector<PointRecord> this_year =
        sound_path(columns, lake.depth, lake.frame, sounder(one_hertz, season_morning(40), 0x2024));
    // Same path, time and seed as `this_year`, so the two logs differ by the water level alone;
    // lower water reads shallower, hence the minus.
    SounderSettings lower = sounder(one_hertz, season_morning(40), 0x2024);
    lower.depth_bias_m = -lower_water_m;
    const std::vector<PointRecord> this_year_lower = sound_path(columns, lake.depth, lake.frame, lower);

    SeasonSituation situation;
    situation.name = "two logs of one name";
    situation.fault = "Current.gpx of 2023 and of 2024, the water 1.5 m lower in 2024";
    situation.settings = one_metre_lines(size);
    // The log mixes two water levels, so no single true depth fits the whole of it.
    situation.depths_comparable = false;
    situation.waters.push_back(lake.water("lake"));
    situation.waters[0].clean_files.push_back(log_file("2023", "Current.gpx", last_year));
    situation.waters[0].clean_files.push_back(log_file("2024", "Current.gpx", this_year));
    situation.files.push_back(log_file("2023", "Current.gpx", last_year));
    situation.files.push_back(log_file("2024", "Current.gpx", this_year_lower));
    return situation;
}

SeasonSituation long_river(const SeasonSize& size) {
    constexpr double piece_m = 1000.0;
    const WindingRiver river(size.river_length_m);
    const BottomDepth depth = [river](double x, double y) { return river.depth(x, y); };
    const SeasonFrame frame;
    const std::vector<PointRecord> points =
        sound_path(river.zig_zag(30.0, 3.0), depth, frame, sounder(one_hertz, season_morning(50), 0x1a7e));
    const double start = -river.length_m() / 2.0;
    std::vector<PointRecord> piece;
    for (const PointRecord& point : points) {
        // Cut by the position along the river and not by the number of fixes, so that the piece
        // ends where `clean_transects` expects it to.
        if (river.along_of(frame.x_of(point.lon), frame.y_of(point.lat)) < start + piece_m) {
            piece.push_back(point);
        }
    }

    SeasonSituation situation;
    situation.name = "long river";
    situation.fault = "a river 50 m wide and long, zig-zag survey";
    situation.settings = one_metre_lines(size);
    SeasonWater water;
    water.name = "river";
    water.frame = frame;
    water.depth = depth;
    // Both sets keep 50 m clear of the ends of their survey, so no section is judged where the
    // soundings stop.
    water.transects = river.cross_sections(start + 50.0, -start - 50.0, 25.0);
    water.clean_transects = river.cross_sections(start + 50.0, start + piece_m - 50.0, 25.0);
    // The twin: its first kilometre alone.
    water.clean_files.push_back(log_file("", "Current.gpx", piece));
    // How much of the river the twin covers, 1,000 of 20,000 m or 0.05, for comparing the two in
    // proportion.
    water.clean_share = piece_m / river.length_m();
    situation.waters.push_back(std::move(water));
    situation.files.push_back(log_file("", "Current.gpx", points));
    return situation;
}

SeasonSituation negative_offset_with_spikes(const SeasonSize& size) {
    // Depths counted from a mark 5 m below the surface (a reservoir's summer level, say): the shallows of
    // the lake come out at or below 0 m, and single 80 m readings lie among them as everywhere.
    constexpr double offset_m = -5.0;
    const RoundLake lake(static_cast<double>(size.survey_soundings), one_hertz);
    const std::vector<PointRecord> clean =
        sound_path(survey_lines(lake.depth, lake.radius_m, tracks_apart_m, boat_speed_m_per_s), lake.depth,
                   lake.frame, sounder(one_hertz, season_morning(60), 0x0ff5));
    std::vector<PointRecord> faulted = clean;
    // Single readings, about one in 150, each with good neighbours on both sides.
    add_dropouts(faulted, {DropoutReading::lost_bottom}, 150, 1, 1, 0x0ff6);

    SeasonSituation situation;
    situation.name = "offset -5 m with spikes";
    situation.fault = "an offset of -5 m that puts the shallows at or below 0 m, single 80 m readings";
    situation.settings = one_metre_lines(size);
    // The logged depths stay as the sounder read them; the offset is only a setting, and the true
    // depth below is shifted by the same amount to match.
    situation.settings.transducer_offset_m = offset_m;
    SeasonWater water = lake.water("lake");
    // Keeps its own copy of the lake's depth function, because `lake` is gone once this returns.
    // NaN plus the offset is still NaN, so land stays land.
    water.depth = [depth = lake.depth](double x, double y) { return depth(x, y) + offset_m; };
    water.clean_files.push_back(log_file("", "Current.gpx", clean));
    situation.waters.push_back(std::move(water));
    situation.files.push_back(log_file("", "Current.gpx", faulted));
    return situation;
}

SeasonSituation lakes_far_apart(const SeasonSize& size) {
    // The generated files' wandering lake near Moscow.
    SeasonWater near_moscow;
    near_moscow.name = "lake near Moscow";
    // The generator's bottom is cut off at the lake's radius here, so that places beyond it count
    // as land like in the other waters.
    near_moscow.depth = [](double x, double y) {
        return std::hypot(x, y) <= generated_lake_radius_m ? lake_bottom_depth(x, y) : nan;
    };
    // With the 0.95 inside across_round_lake the lines end at 0.88 of the lake's radius.
    near_moscow.transects = across_round_lake(0.93 * generated_lake_radius_m);
    std::vector<PointRecord> wandering;
    for (const SonarFix& fix : generate_lake_track(size.near_lake_soundings)) {
        PointRecord point =
            PointRecord::read("", fix.lat, fix.lon, fix.depth, fix.temperature, PointKind::trkpt);
        point.fix_time = static_cast<double>(fix.time);
        wandering.push_back(std::move(point));
    }
    // A pond by Lake Toba, 8,000 km away: 74 fixes on lines 16 m apart over an oval 120 by 80 m.
    SeasonWater pond;
    pond.name = "pond by Lake Toba";
    pond.frame = {2.60, 98.90};
    pond.depth = [](double x, double y) {
        const double share = (x / 60.0) * (x / 60.0) + (y / 40.0) * (y / 40.0);
        // 6 m in the middle, 0.5 m at the shore of the oval.
        return share > 1.0 ? nan : 0.5 + 5.5 * (1.0 - share);
    };
    pond.transects.clear();
    // At the outermost lines the water reaches only 26.5 m from the axis, so their ends lie on
    // land, where the depth is NaN.
    for (double x = -45.0; x <= 45.0; x += 5.0) {
        pond.transects.push_back({{x, -30.0}, {x, 30.0}});
    }
    std::vector<PointRecord> sounded = sound_path(survey_lines(pond.depth, 60.0, 16.0, 6.0), pond.depth,
                                                  pond.frame, sounder(one_hertz, season_morning(70), 0x70ba));
    // The `min` lets this only cut the log, never fill it up with empty records.
    sounded.resize(std::min<std::size_t>(sounded.size(), 74));

    SeasonSituation situation;
    situation.name = "lakes far apart";
    situation.fault = "a lake near Moscow and a 74-point log from a pond 8,000 km away";
    situation.settings = one_metre_lines(size);
    near_moscow.clean_files.push_back(log_file("Московская область", "Current.gpx", wandering));
    pond.clean_files.push_back(log_file("Суматра", "Toba.gpx", sounded));
    // Copied before the waters are moved away below; after the moves their `clean_files` are no
    // longer there to read.
    situation.files = {near_moscow.clean_files[0], pond.clean_files[0]};
    situation.waters.push_back(std::move(near_moscow));
    situation.waters.push_back(std::move(pond));
    return situation;
}

SeasonSituation only_at_anchor(const SeasonSize& size) {
    constexpr double radius = 600.0;
    constexpr double anchored_depth_m = 15.0;
    const BottomDepth depth = ridged_bowl(radius, 20.0);
    // Comes out some 302 m east of the middle, where the ridged 20 m bowl passes 15 m.
    const Place spot{east_of_middle_at_depth(depth, radius, anchored_depth_m), 0.0};
    const auto fixes = static_cast<std::size_t>(size.stay_seconds);
    SounderSettings settings = sounder(one_hertz, season_morning(80), 0xa2c4);
    settings.depth_noise_m = 0.1;
    // Some 19 by 11 m with the receiver's wander.
    const std::vector<PointRecord> points =
        sound_path(held_in_place(spot, fixes, 1.0, 7.5, 3.5, 0xa2c5), depth, SeasonFrame{}, settings);

    SeasonSituation situation;
    situation.name = "only at anchor";
    situation.fault = "a log taken only at anchor, in 15 m of water";
    situation.settings = one_metre_lines(size);
    SeasonWater water;
    water.name = "lake";
    water.depth = depth;
    // No transects and no clean log: there is no survey here that a map could be compared with.
    situation.waters.push_back(std::move(water));
    situation.files.push_back(log_file("", "Current.gpx", points));
    return situation;
}

SeasonSituation offset_above_most_readings() {
    constexpr double radius = 300.0;
    // `radius` is a constant, so the lambda needs no capture and nothing it refers to goes out of
    // scope.
    const BottomDepth depth = [](double x, double y) {
        const double share = (x * x + y * y) / (radius * radius);
        return share > 1.0 ? nan : 0.5 + 5.0 * (1.0 - share);
    };
    const std::vector<PointRecord> points =
        sound_path(survey_lines(depth, radius, tracks_apart_m, boat_speed_m_per_s), depth, SeasonFrame{},
                   sounder(one_hertz, season_morning(90), 0x5a11));

    SeasonSituation situation;
    situation.name = "offset above most readings";
    situation.fault = "a pond 0.5 to 5.5 m deep given an offset of -5 m";
    situation.settings.interval_m = interval_m;
    // Leaves -4.5 to 0.5 m, above 0 only within 95 m of the middle, a tenth of the pond's area.
    situation.settings.transducer_offset_m = -5.0;
    SeasonWater water;
    water.name = "pond";
    water.depth = depth;
    situation.waters.push_back(std::move(water));
    situation.files.push_back(log_file("", "Current.gpx", points));
    return situation;
}

std::vector<SoundingFile> sounding_files_of(const std::vector<SeasonFile>& files) {
    std::vector<SoundingFile> soundings;
    soundings.reserve(files.size());
    for (const SeasonFile& file : files) {
        // Named as orvenil-convert names its inputs: by the folder too where two share a file name.
        const bool shared = std::count_if(files.begin(), files.end(), [&file](const SeasonFile& other) {
                                return other.name == file.name;
                            }) > 1;
        // The count above includes the file itself, hence more than 1. Two logs named Current.gpx
        // become 2023/Current.gpx and 2024/Current.gpx, while a name used once stays bare.
        soundings.push_back({shared ? file.folder + "/" + file.name : file.name, file.points});
    }
    return soundings;
}

std::vector<std::filesystem::path> write_season_gpx(const std::vector<SeasonFile>& files,
                                                    const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    for (const SeasonFile& file : files) {
        // An empty folder name puts the log straight into `folder`. Files must differ in folder or
        // name, or the later one replaces the earlier.
        const std::filesystem::path target_folder = folder / utf8_path(file.folder);
        std::filesystem::create_directories(target_folder);
        const std::filesystem::path path = target_folder / utf8_path(file.name);
        std::vector<SonarFix> fixes;
        fixes.reserve(file.points.size());
        for (const PointRecord& point : file.points) {
            // A point without a time is written as the start of 1970, one without a depth or
            // temperature as NaN.
            const double time = point.fix_time.value_or(0.0);
            // Splits the time into whole seconds and milliseconds. A fifth of a second is not
            // exact in a double, so the rest is rounded, not cut: it gives 200 and not 199.
            const double whole = std::floor(time);
            fixes.push_back({point.lat, point.lon, point.depth.value_or(nan), point.temperature.value_or(nan),
                             static_cast<std::int64_t>(whole),
                             static_cast<int>(std::lround((time - whole) * 1000.0))});
        }
        SonarGpxOptions options;
        options.fixes = fixes;
        // Binary, so that line ends come out the same on every platform; a log left from an
        // earlier run is replaced.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        generate_sonar_gpx(options, [&out](std::string_view chunk) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        });
        // A full disk may show only when the buffer is written out, so the flush comes before the
        // test. Stream errors stay set, so this one test also catches a failed open or an earlier
        // write. Logs already written stay on disk.
        out.flush();
        if (!out) {
            throw std::runtime_error("cannot write " + path.string());
        }
        paths.push_back(path);
    }
    return paths;
}

} // namespace orvenil::bench
