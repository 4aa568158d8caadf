#pragma once

// What the lake-bottom surface is built from, and how. Plain standard types only: the map window fills them
// on the UI thread and hands them to a worker, the batch converter fills them from its arguments.

#include "gpx/point_record.h"

#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvenil {

// The points of one sonar file as the sonar table keeps them, and the file's base name (its source_file).
// Only the points' lat, lon and depth are read; a point without a depth, or with a depth that is not a
// number, takes no part at all. The spans are only read, and only during the call they are passed to.
struct SoundingFile {
    std::string source_file;
    std::span<const PointRecord> points;
};

// One file per block, in order, over each block's source_file and points: the blocks of a sonar table, which
// this library does not know. The blocks must stay alive while the files are used.
template <typename Blocks> std::vector<SoundingFile> sounding_files(const Blocks& blocks) {
    std::vector<SoundingFile> files;
    files.reserve(std::size(blocks));
    for (const auto& block : blocks) {
        files.push_back({block.source_file, block.points});
    }
    return files;
}

// How the surface and its isobaths are made. Every length is in metres.
struct BottomSettings {
    // Distance between isobaths; none: the round interval (0.5, 1, 2, 5 or 10 m) that gives 5 to 15 lines
    // over the depth range (see choose_isobath_interval).
    std::optional<double> interval_m;
    // Triangles of the triangulation with an edge longer than this stay blank, so the surface never bridges
    // water the boat did not cross. None ("авто"): the survey's own, from how far apart its tracks run (see
    // auto_gap_share_of_median); the surface tells which it took.
    std::optional<double> largest_gap_m;
    // Added to every depth, for a transducer mounted below the surface.
    double transducer_offset_m = 0.0;
    // Added to every depth of the file with this source_file (base name), so that logs taken at different
    // water levels fit together. Files not named here get no correction.
    std::map<std::string, double> level_corrections_m;
    // Side of one grid cell; 0: the data's longer side divided into cells_across cells.
    double cell_size_m = 0.0;
    std::size_t cells_across = 1000;
    // Neither side of the grid gets more cells than this; larger cells are taken instead.
    std::size_t max_grid_side = 2000;
    // The triangulation costs 11 to 14 microseconds per place here. Points closer together than a grid cell
    // are merged into one (their mean place and depth); when more than this many remain, the merging square
    // grows until they fit, but never beyond half the largest gap (see merge_close_points).
    std::size_t max_surface_points = 30'000;
};

// No transducer sits deeper, and no water level differs more between two logs of one lake: a correction
// beyond it is a typing error, and one of 1e300 would swamp every depth.
inline constexpr double largest_depth_correction_m = 100.0;

// The settings' own faults, as the Russian text to show, or nothing when they are usable: among them a
// transducer offset or level correction beyond ±largest_depth_correction_m.
std::optional<std::string> bottom_settings_problem(const BottomSettings& settings);

} // namespace orvenil
