#pragma once

// What a lake-bottom map must be, whatever the soundings and settings it was made from: judged from the input
// alone, without the library's own steps. A broken invariant ends the run (see invariant_failure.h).

#include "bottom_fuzz_case.h"
#include "contours/bottom_map.h"

#include <cstddef>
#include <vector>

namespace orvenil::fuzz {

// The soundings the library could use: a position within ±90/±180 and a raw depth a sounder gives (above
// 0.3 m and at most 11,000 m, finite). The points it does use are among them, so their bounds hold the map.
struct UsableSoundings {
    std::size_t with_depth = 0; // points whose depth is a number, usable or not
    std::size_t count = 0;
    double lowest_lat = 0.0;
    double highest_lat = 0.0;
    std::vector<double> longitudes;
    double shallowest_m = 0.0; // corrections included
    double deepest_m = 0.0;
};

UsableSoundings usable_soundings(const BottomFuzzCase& fuzz_case);

// Aborts at the first broken invariant of the surface, its grid, its counts and its isobaths.
void check_bottom_map(const BottomFuzzCase& fuzz_case, const BottomMap& map);

} // namespace orvenil::fuzz
