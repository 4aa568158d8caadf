#pragma once

// What every command of orvenil-convert shares: its exit statuses and its two ways of ending in a message.

#include <iostream>
#include <string_view>

namespace orvenil {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

inline constexpr std::string_view usage_text =
    "usage: orvenil-convert {sonar-csv|route-csv|route-gpx} [--overwrite] OUT IN...\n"
    "       orvenil-convert contours [--overwrite] OUT.{gpx|kml|geojson} IN.gpx... "
    "[--interval M] [--max-gap M|auto] [--offset M]"
    " [--level FILE=M|auto]...\n"
    "       orvenil-convert chart [--overwrite] OUT.img IN.gpx... [--merge EXISTING.img] [--name TEXT] "
    "[the contours options]";

inline int usage(std::string_view problem = {}) {
    if (!problem.empty()) {
        std::cerr << "orvenil-convert: " << problem << '\n';
    }
    std::cerr << usage_text << '\n';
    return exit_usage;
}

inline int fail(std::string_view message) {
    std::cerr << message << '\n';
    return exit_failure;
}

} // namespace orvenil
