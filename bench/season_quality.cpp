/*
 * Sorts the isobaths and soundings of one bottom map among several waters and scores each water
 * against its true bottom. run_faulted builds a single map from all the files and judges every
 * water on it; run_clean builds a map from one twin's files and judges that water alone. Both go
 * through judge_water, which hands the water's share of lines and soundings to isobath_quality and
 * then counts its known rings. A line or sounding belongs to the water whose frame origin is
 * nearest.
 */
#include "season_quality.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvenil::bench {
namespace {

// Far-apart waters are told apart by the degrees alone; near ones lie in one frame anyway.
double distance_m(const SeasonWater& water, double lon, double lat) {
    const double x = water.frame.x_of(lon);
    const double y = water.frame.y_of(lat);
    return std::hypot(x, y);
}

// On a tie the lower index wins, because the comparison is strict. `waters` must not be empty: the
// result would still be 0.
std::size_t nearest_water(const std::vector<SeasonWater>& waters, double lon, double lat) {
    std::size_t nearest = 0;
    double nearest_m = std::numeric_limits<double>::infinity();
    for (std::size_t index = 0; index < waters.size(); ++index) {
        const double distance = distance_m(waters[index], lon, lat);
        if (distance < nearest_m) {
            nearest_m = distance;
            nearest = index;
        }
    }
    return nearest;
}

// A single point beyond reach_m rules the line out, so a large contour that merely passes near the
// place is not counted.
bool around(const Isobath& line, const SeasonWater& water, const KnownRings& rings) {
    return line.closed() && std::all_of(line.points.begin(), line.points.end(), [&](const GeoPoint& point) {
               return std::hypot(water.frame.x_of(point.lon) - rings.centre.x,
                                 water.frame.y_of(point.lat) - rings.centre.y) <= rings.reach_m;
           });
}

} // namespace

WaterJudgement judge_water(const IsobathSet& isobaths, const std::vector<SeasonWater>& waters,
                           std::size_t water, const std::vector<Transect>& transects,
                           const std::vector<SeasonFile>& files) {
    const SeasonWater& judged = waters[water];
    IsobathSet own;
    own.interval_m = isobaths.interval_m;
    for (const Isobath& line : isobaths.lines) {
        // The emptiness test must come first, since front() needs a point. The first point alone
        // decides, so a line is never split between waters.
        if (!line.points.empty() &&
            nearest_water(waters, line.points.front().lon, line.points.front().lat) == water) {
            own.lines.push_back(line);
        }
    }
    std::vector<MetricPoint> soundings;
    for (const SeasonFile& file : files) {
        for (const PointRecord& point : file.points) {
            if (nearest_water(waters, point.lon, point.lat) == water) {
                soundings.push_back({judged.frame.x_of(point.lon), judged.frame.y_of(point.lat)});
            }
        }
    }
    const ToMetres to_metres = [&judged](const GeoPoint& point) {
        return MetricPoint{judged.frame.x_of(point.lon), judged.frame.y_of(point.lat)};
    };
    WaterJudgement judgement;
    judgement.quality = isobath_quality(own, to_metres, judged.depth, transects, soundings);
    for (const KnownRings& rings : judged.known_rings) {
        judgement.rings_expected += rings.count;
        // This may exceed rings_expected: five closed lines around a place with a count of 3 add 5
        // here, and a line within reach of two places counts for both.
        judgement.rings_found += static_cast<std::size_t>(
            std::count_if(own.lines.begin(), own.lines.end(),
                          [&](const Isobath& line) { return around(line, judged, rings); }));
    }
    return judgement;
}

SeasonRun run_faulted(const SeasonSituation& situation) {
    SeasonRun run;
    run.map = make_bottom_map(sounding_files_of(situation.files), situation.settings);
    for (std::size_t water = 0; water < situation.waters.size(); ++water) {
        run.waters.push_back(judge_water(run.map.isobaths, situation.waters, water,
                                         situation.waters[water].transects, situation.files));
    }
    return run;
}

SeasonRun run_clean(const SeasonSituation& situation, std::size_t water) {
    const SeasonWater& judged = situation.waters[water];
    SeasonRun run;
    run.map = make_bottom_map(sounding_files_of(judged.clean_files), situation.settings);
    // All the waters are still passed, so lines are assigned as in run_faulted; the result
    // nevertheless has one entry, at index 0 whatever `water` is.
    run.waters.push_back(judge_water(
        run.map.isobaths, situation.waters, water,
        judged.clean_transects.empty() ? judged.transects : judged.clean_transects, judged.clean_files));
    return run;
}

} // namespace orvenil::bench
