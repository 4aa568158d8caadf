// season-gpx-generator: writes a season of trips from one ramp as sonar GPX logs, one file per trip, for the
// whole-process timing of the lake bottom (run-bench.sh).

#include "season_lakes.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>

namespace {

constexpr const char* usage_text =
    "usage: season-gpx-generator --out FOLDER [--trips N] [--trip-soundings N]\n"
    "  --out FOLDER         where the logs go (Trip 001.gpx, ...); made when missing\n"
    "  --trips N            how many trips, each on its own day (default 100)\n"
    "  --trip-soundings N   soundings of each trip, its ten minutes at the ramp included (default 10000)\n";

// Takes a count only when the number runs to the end of the text and is not 0, so "12x", "" and
// "0" all fail. `count` is written last and keeps its old value on failure.
bool parse_count(const char* text, std::size_t& count) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || value == 0) {
        return false;
    }
    count = static_cast<std::size_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    orvenil::bench::SeasonSize size = orvenil::bench::SeasonSize::measured();
    std::filesystem::path out;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        const bool has_value = index + 1 < argc;
        // An option without its value, a count that does not parse and an unknown word all miss
        // these branches and end in the usage text with code 2. `index` moves past a value only
        // once the value has been taken.
        if (argument == "--out" && has_value) {
            out = argv[++index];
        } else if (argument == "--trips" && has_value && parse_count(argv[index + 1], size.trips)) {
            ++index;
        } else if (argument == "--trip-soundings" && has_value &&
                   parse_count(argv[index + 1], size.trip_soundings)) {
            ++index;
        } else {
            std::fputs(usage_text, stderr);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    // A folder that cannot be made or a log that cannot be written arrives here as an exception
    // and ends with 1, apart from the 2 of a wrong command line.
    try {
        const orvenil::bench::SeasonSituation season = orvenil::bench::trips_from_one_ramp(size);
        orvenil::bench::write_season_gpx(season.files, out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "season-gpx-generator: %s\n", error.what());
        return 1;
    }
    return 0;
}
