#pragma once

// A season of an angler's sonar logs over waters whose bottom is known: each situation that spoils a lake
// bottom (stays at anchor, a file given twice, dropouts, a densely surveyed spot, a hole crossed many
// times, a large lake, trips from one ramp, two logs of one name at two water levels, a long river, a
// negative transducer offset, lakes far apart), with its clean twin, the same water surveyed without the
// fault. The tests take small sizes, the bench the sizes the faults were first measured at.

#include "contours/soundings.h"
#include "gpx/point_record.h"
#include "isobath_quality.h"
#include "season_boat.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvenil::bench {

// One sonar log: the folder it was exported to (two logs may share a name), its file name, its fixes.
struct SeasonFile {
    std::string folder;
    std::string name;
    std::vector<PointRecord> points;
};

// A place whose rings must be drawn: `count` closed lines within `reach_m` of it.
struct KnownRings {
    Place centre;
    double reach_m = 0.0;
    std::size_t count = 0;
};

// One lake or river: its frame, its true bottom, the straight lines across it along which the drawn
// isobaths are judged, and its clean twin.
struct SeasonWater {
    std::string name;
    SeasonFrame frame;
    BottomDepth depth;
    std::vector<Transect> transects;
    std::vector<KnownRings> known_rings;
    // The same water surveyed without the fault, made into a bottom on its own.
    std::vector<SeasonFile> clean_files;
    // Where the twin covers only a piece of the water, the lines across that piece; else empty (the same).
    std::vector<Transect> clean_transects;
    // The share of the water the clean twin covers (a piece of a long river), for comparing line counts.
    double clean_share = 1.0;
};

struct SeasonSituation {
    std::string name;  // short, for a test's name and the bench's line
    std::string fault; // what goes wrong, in a few words
    std::vector<SeasonWater> waters;
    std::vector<SeasonFile> files; // the faulted survey, every water together
    BottomSettings settings;       // for the faulted survey and the clean twins alike
    // False where the faulted files hold depths of another datum than the true bottom (two water levels):
    // their lines are judged by their rings, not by their depth.
    bool depths_comparable = true;
};

// How large the generated surveys are.
struct SeasonSize {
    std::size_t survey_soundings = 0;   // one lake's survey
    double stay_seconds = 0.0;          // one stay at anchor
    std::size_t big_lake_soundings = 0; // the 5 km lake's survey; 0: no such situation
    double river_length_m = 0.0;
    std::size_t trips = 0;
    std::size_t trip_soundings = 0;      // each trip's, its wait at the ramp included
    std::size_t near_lake_soundings = 0; // the lake near Moscow beside the far one
    // The places the surface is triangulated over at most: the program's own at the measured sizes, the
    // same share of a survey at the small ones, so that thinning a large survey is tried there too.
    std::size_t max_surface_points = 0;

    // The sizes the faults were first measured at: 100,000 soundings, stays of two hours, the 5 km lake of
    // 858,000, a 20 km river, a hundred trips of 10,000.
    static SeasonSize measured();
    // Small enough that the whole table runs in a test.
    static SeasonSize small();
};

// Makes one situation at a size.
using SeasonMaker = std::function<SeasonSituation(const SeasonSize&)>;

// Every situation with a clean twin, to be made one at a time (the large ones hold a million fixes); the
// 5 km lake only where the size has one.
std::vector<SeasonMaker> season_makers(const SeasonSize& size);

// The situations one by one.
SeasonSituation anchored_stay(const SeasonSize& size, double fixes_per_second);
SeasonSituation same_file_twice(const SeasonSize& size);
SeasonSituation dropouts_at_five_hertz(const SeasonSize& size, DropoutReading reading);
SeasonSituation densely_surveyed_spot(const SeasonSize& size);
SeasonSituation hole_crossed_many_times(const SeasonSize& size);
SeasonSituation five_kilometre_lake(const SeasonSize& size);
SeasonSituation trips_from_one_ramp(const SeasonSize& size);
SeasonSituation two_logs_of_one_name(const SeasonSize& size);
SeasonSituation long_river(const SeasonSize& size);
SeasonSituation negative_offset_with_spikes(const SeasonSize& size);
SeasonSituation lakes_far_apart(const SeasonSize& size);

// Without a clean twin: a log taken only at anchor, two hours at 1 Hz in 15 m of water.
SeasonSituation only_at_anchor(const SeasonSize& size);
// Without a clean twin: a shallow pond (0.5 to 5.5 m) given a transducer offset of -5 m, which puts most of
// its readings at or below the surface.
SeasonSituation offset_above_most_readings();

// The files as the bottom reads them (their points stay in `files`).
std::vector<SoundingFile> sounding_files_of(const std::vector<SeasonFile>& files);

// Writes each file as a sonar GPX log into `folder`/its folder/its name; gives the paths in order.
std::vector<std::filesystem::path> write_season_gpx(const std::vector<SeasonFile>& files,
                                                    const std::filesystem::path& folder);

} // namespace orvenil::bench
