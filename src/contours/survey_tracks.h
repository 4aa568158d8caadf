#pragma once

// A season of logs is more than one tidy survey: the same fixes exported twice, an hour at anchor, the boat
// ramp on every trip, a sounder losing the bottom for a few seconds at speed. These steps read each file as
// the track it is, so that every place counts once before anything is measured from the survey.

#include "contours/sounding_cloud.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvenil {

// A place where the boat stood: its fixes stay within this distance of their mean...
inline constexpr double stay_radius_m = 10.0;
// ...for at least this long (anchored, spot-lock, the ramp, waiting), or this many fixes where the file has
// no times. A drift slower than stay_radius_m * 2 / stay_least_seconds (0.17 m/s) is a stay too.
inline constexpr double stay_least_seconds = 120.0;
inline constexpr std::size_t stay_least_fixes = 120;
// A timed run of this many fixes within the radius is a stay whatever its times say: ten fixes a second for a
// minute.
inline constexpr std::size_t stay_most_fixes = 600;

struct RepeatedFixes {
    std::size_t count = 0; // fixes that an earlier file already had
    // The files that share them, as (earlier file, later file), each pair once, in the order first met.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> file_pairs;
};

// Leaves out every fix that an earlier file of the cloud already had: the same time and position, or, where
// either has no time, the same position and depth. A re-exported log then counts once. Positions in degrees.
RepeatedFixes drop_repeated_fixes(SoundingCloud& cloud);

struct Stays {
    std::size_t fixes = 0;  // fixes taken at the places where the boat stood
    std::size_t places = 0; // the soundings they became
};

// Makes each place where the boat stood one sounding: the median position and depth of its fixes, at the
// time of the first. Positions in metres. Linear in the points, however many stand at one place.
Stays collapse_stays(SoundingCloud& cloud);

// Fills `along`: the distance travelled along each file's track up to each point, in metres.
void measure_along_tracks(SoundingCloud& cloud);

// Whether two points are readings of one stretch of one track (the same file, and no further apart along the
// track than a short detour from their straight distance): such a point is no independent witness of the
// other's depth. A later pass over the same water is another run.
bool same_run(const SoundingCloud& cloud, std::size_t a, std::size_t b, double distance_m);

// Leaves out the dropouts along each file's track: a run of up to a few seconds of readings (a lost bottom
// read as a wild value, a doubled echo) whose depth differs from the track's depth both before and after the
// run by more than half of it. A step in the bottom differs only on one side and stays. Needs `along`.
std::size_t drop_track_dropouts(SoundingCloud& cloud);

} // namespace orvenil
