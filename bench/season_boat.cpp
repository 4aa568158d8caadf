/*
 * Makes up sonar logs of a boat on a known bottom, repeatable from their seeds. Paths are built
 * first, in metres around a centre, from survey lines, passages and stays in one spot; sound_path
 * then turns a path into timed points with degrees and a measured depth, and add_dropouts spoils
 * runs of those depths afterwards. The bottom function gives NaN on land, which both the survey
 * lines and the sounding leave out. Each function that needs chance starts its own generator, so
 * one call does not disturb the numbers of another.
 */
#include "season_boat.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace orvenil::bench {
namespace {

constexpr double earth_radius_m = 6'378'137.0;
constexpr double water_temperature = 18.0;
constexpr double seconds_per_day = 86'400.0;
constexpr double first_of_may_2024_six_utc = 1'714'543'200.0;

double metres_per_lat_degree() {
    return earth_radius_m * std::numbers::pi / 180.0;
}

// A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as long
// as at the equator.
double metres_per_lon_degree(double lat) {
    return metres_per_lat_degree() * std::cos(lat * std::numbers::pi / 180.0);
}

bool is_water(const BottomDepth& depth, const Place& place) {
    return !std::isnan(depth(place.x, place.y));
}

// The places of one line, from `from` to `to` (`across` fixed), where there is water and `keep` holds.
std::vector<Place> line_places(const BottomDepth& depth, double from, double to, double across, bool columns,
                               double fix_spacing_m, const std::function<bool(const Place&)>& keep) {
    std::vector<Place> places;
    // The sign of the step follows the direction, so the places come out in the order the boat
    // passes them.
    const double step = from < to ? fix_spacing_m : -fix_spacing_m;
    for (double along = from; from < to ? along <= to : along >= to; along += step) {
        const Place place = columns ? Place{across, along} : Place{along, across};
        // Land leaves a gap in the line rather than ending it. An empty `keep` accepts all water.
        if (is_water(depth, place) && (!keep || keep(place))) {
            places.push_back(place);
        }
    }
    return places;
}

BoatPath survey_back_and_forth(const BottomDepth& depth, double reach_m, double line_spacing_m,
                               double fix_spacing_m, bool columns,
                               const std::function<bool(const Place&)>& keep) {
    BoatPath path;
    bool eastward = true;
    // Lines start half a spacing inside the edge: a reach of 100 m with 50 m spacing gives -75,
    // -25, 25 and 75.
    for (double across = -reach_m + line_spacing_m / 2.0; across < reach_m; across += line_spacing_m) {
        const std::vector<Place> line =
            eastward ? line_places(depth, -reach_m, reach_m, across, columns, fix_spacing_m, keep)
                     : line_places(depth, reach_m, -reach_m, across, columns, fix_spacing_m, keep);
        if (line.empty()) {
            continue;
        }
        if (!path.empty()) {
            // The passage leaves out both its ends, so neither the last place of the old line nor
            // the first of the new one is doubled. It is not tested for land; sound_path drops
            // such fixes.
            const BoatPath turn = passage(path.back(), line.front(), fix_spacing_m);
            path.insert(path.end(), turn.begin(), turn.end());
        }
        path.insert(path.end(), line.begin(), line.end());
        // Turned only after a line with water in it, so that a skipped line does not send the boat
        // back across to begin on the far side.
        eastward = !eastward;
    }
    return path;
}

} // namespace

// Both longitude conversions use the degree length at the centre's latitude, whatever the place's
// own latitude, so that x_of undoes lon_of.
double SeasonFrame::lon_of(double x_m) const {
    return centre_lon + x_m / metres_per_lon_degree(centre_lat);
}
double SeasonFrame::lat_of(double y_m) const {
    return centre_lat + y_m / metres_per_lat_degree();
}
double SeasonFrame::x_of(double lon) const {
    // The remainder takes the short way round the globe: from a centre at 179.9, longitude -179.9
    // is 0.2 degrees east, not 359.8 west.
    return std::remainder(lon - centre_lon, 360.0) * metres_per_lon_degree(centre_lat);
}
double SeasonFrame::y_of(double lat) const {
    return (lat - centre_lat) * metres_per_lat_degree();
}

// The SplitMix64 generator: the state moves by a fixed step and the result is a scrambled copy of
// it. Unsigned overflow wraps, so a seed gives the same sequence on every platform.
std::uint64_t SeasonRandom::next() {
    std::uint64_t z = (state_ += 0x9e37'79b9'7f4a'7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebULL;
    return z ^ (z >> 31);
}
double SeasonRandom::uniform() {
    // The top 53 bits fill a double's precision exactly, giving values from 0 up to but not
    // including 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}
double SeasonRandom::symmetric() {
    return 2.0 * uniform() - 1.0;
}

BoatPath survey_lines(const BottomDepth& depth, double reach_m, double line_spacing_m, double fix_spacing_m,
                      const std::function<bool(const Place&)>& keep) {
    return survey_back_and_forth(depth, reach_m, line_spacing_m, fix_spacing_m, false, keep);
}

BoatPath survey_columns(const BottomDepth& depth, double reach_m, double line_spacing_m, double fix_spacing_m,
                        const std::function<bool(const Place&)>& keep) {
    return survey_back_and_forth(depth, reach_m, line_spacing_m, fix_spacing_m, true, keep);
}

BoatPath passage(const Place& from, const Place& to, double fix_spacing_m) {
    BoatPath path;
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // Rounded up so that the gaps never exceed the fix spacing: 10 m at 3 m gives 4 steps, with
    // places at 2.5, 5 and 7.5 m. Equal ends give no steps and an empty path.
    const auto steps = static_cast<std::size_t>(std::ceil(length / fix_spacing_m));
    for (std::size_t step = 1; step < steps; ++step) {
        const double share = static_cast<double>(step) / static_cast<double>(steps);
        path.push_back({from.x + share * (to.x - from.x), from.y + share * (to.y - from.y)});
    }
    return path;
}

BoatPath held_in_place(const Place& spot, std::size_t fix_count, double fix_interval_s, double swing_east_m,
                       double swing_north_m, std::uint64_t seed) {
    // The two periods differ, so the swing repeats only after 14100 s instead of tracing one short
    // loop.
    constexpr double east_swing_period_s = 300.0;
    constexpr double north_swing_period_s = 470.0;
    constexpr double wander_m = 1.0;
    constexpr double wander_memory = 0.98; // the position's error changes slowly, as a receiver's does
    SeasonRandom random(seed);
    BoatPath path;
    path.reserve(fix_count);
    double wander_east = 0.0;
    double wander_north = 0.0;
    // Scales the fresh error so that the wander settles at the spread of wander_m * symmetric()
    // whatever the memory; here the kick is about 0.2 m.
    const double kick = wander_m * std::sqrt(1.0 - wander_memory * wander_memory);
    for (std::size_t index = 0; index < fix_count; ++index) {
        const double time = static_cast<double>(index) * fix_interval_s;
        wander_east = wander_memory * wander_east + kick * random.symmetric();
        wander_north = wander_memory * wander_north + kick * random.symmetric();
        path.push_back(
            {spot.x + swing_east_m * std::sin(2.0 * std::numbers::pi * time / east_swing_period_s) +
                 wander_east,
             spot.y + swing_north_m * std::sin(2.0 * std::numbers::pi * time / north_swing_period_s) +
                 wander_north});
    }
    return path;
}

BoatPath joined(std::initializer_list<BoatPath> paths) {
    BoatPath path;
    for (const BoatPath& part : paths) {
        path.insert(path.end(), part.begin(), part.end());
    }
    return path;
}

std::vector<PointRecord> sound_path(const BoatPath& path, const BottomDepth& depth, const SeasonFrame& frame,
                                    const SounderSettings& sounder) {
    SeasonRandom random(sounder.seed);
    std::vector<PointRecord> points;
    points.reserve(path.size());
    for (std::size_t index = 0; index < path.size(); ++index) {
        const Place& place = path[index];
        // All three random numbers are drawn before the land test, so a fix on land uses up as
        // many as one on water and later fixes keep their errors.
        const double x = place.x + sounder.position_error_m * random.symmetric();
        const double y = place.y + sounder.position_error_m * random.symmetric();
        const double noise = sounder.depth_noise_m * random.symmetric();
        // The depth is taken where the boat really is, while the point records the shifted
        // position, as with a real receiver error.
        const double true_depth = depth(place.x, place.y);
        if (std::isnan(true_depth)) {
            continue;
        }
        // Kept to whole centimetres: 4.0 m with noise 0.013 and bias 0.3 reads 4.31.
        const double reading = std::round((true_depth + noise + sounder.depth_bias_m) * 100.0) / 100.0;
        PointRecord point = PointRecord::read("", frame.lat_of(y), frame.lon_of(x), reading,
                                              water_temperature, PointKind::trkpt);
        // Time follows the place in the path, not the count of points kept, so crossing land
        // leaves a gap in time.
        point.fix_time = sounder.first_fix_time + static_cast<double>(index) * sounder.fix_interval_s;
        points.push_back(std::move(point));
    }
    return points;
}

double season_morning(std::size_t day) {
    return first_of_may_2024_six_utc + static_cast<double>(day) * seconds_per_day;
}

// Needs at least one reading kind, `longest` not below `shortest`, and a depth in each point it
// changes.
void add_dropouts(std::vector<PointRecord>& points, const std::vector<DropoutReading>& readings,
                  std::size_t run_every, std::size_t shortest, std::size_t longest, std::uint64_t seed) {
    SeasonRandom random(seed);
    std::size_t run = 0;
    for (std::size_t start = run_every / 2; start < points.size(); ++run) {
        const std::size_t length =
            shortest + static_cast<std::size_t>(random.next() % (longest - shortest + 1));
        const DropoutReading reading = readings[run % readings.size()];
        // Drawn for every run, whatever its kind, so that changing the list of readings does not
        // move the later runs. One value of 1 to 5 m holds for the whole run.
        const double shallow = 1.0 + 4.0 * random.uniform();
        for (std::size_t index = start; index < std::min(points.size(), start + length); ++index) {
            double& depth = *points[index].depth;
            switch (reading) {
            case DropoutReading::zero:
                depth = 0.0;
                break;
            case DropoutReading::lost_bottom:
                depth = 80.0;
                break;
            case DropoutReading::double_echo:
                depth = 2.0 * depth;
                break;
            case DropoutReading::false_shallow:
                depth = std::round(shallow * 100.0) / 100.0;
                break;
            }
        }
        // The gap after a run is 0.5 to 1.5 times `run_every`: with 100, a run of 5 from index 50
        // and a draw of 0.25, the next starts at 50 + 5 + 75 = 130.
        start += length + static_cast<std::size_t>(static_cast<double>(run_every) * (0.5 + random.uniform()));
    }
}

// Gives a start time for a log that follows on from `points`, counted from the last point kept;
// without one that has a time, the season's first morning.
double time_after(const std::vector<PointRecord>& points, double fix_interval_s) {
    return points.empty() || !points.back().fix_time ? season_morning(0)
                                                     : *points.back().fix_time + fix_interval_s;
}

// Takes pointers because an initializer list would copy whole logs; none may be null.
std::vector<PointRecord> concatenated(std::initializer_list<const std::vector<PointRecord>*> parts) {
    std::vector<PointRecord> points;
    for (const std::vector<PointRecord>* part : parts) {
        points.insert(points.end(), part->begin(), part->end());
    }
    return points;
}

} // namespace orvenil::bench
