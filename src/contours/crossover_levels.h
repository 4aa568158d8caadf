#pragma once

// Where the tracks of two files cross or run over each other, both sounded the same bottom: the difference of
// their depths there is the difference of their water levels (crossover analysis, as hydrographers check
// survey lines). From those differences each file's level is estimated against the others.

#include <cstddef>
#include <span>
#include <vector>

namespace orvenil {

// One file's soundings in its own order (time order, else the file's), positions in metres of one local frame
// shared by all the files, depths with every correction already applied; finite numbers throughout.
struct FileTrack {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> depth;
};

// Two files whose depths disagree where their tracks meet.
struct LevelDisagreement {
    std::size_t first_file = 0; // indices into the tracks given, first_file < second_file
    std::size_t second_file = 0;
    double difference_m = 0.0; // how much deeper the second file reads than the first, median over crossings
    std::size_t crossings = 0;
};

// What a file's level should change by to fit the others.
struct LevelEstimate {
    // To be added to every depth of the file; 0 for a file that meets no other. The estimates of the files
    // that meet each other sum to zero, so no file is taken as the truth.
    double correction_m = 0.0;
    std::size_t crossings = 0; // the crossings with other files behind the estimate
};

struct CrossoverLevels {
    std::vector<LevelEstimate> files; // one per track, in order
    // Pairs whose median difference exceeds level_disagreement_m over at least least_crossings_to_warn
    // crossings, largest first.
    std::vector<LevelDisagreement> disagreements;
    // Every pair of files whose tracks meet, in the order of their files: what the estimates are fitted to.
    std::vector<LevelDisagreement> pairs;
};

// Two files whose levels differ by more than this are worth a warning: more than a sounder's error, enough to
// draw false rings where their tracks interleave.
inline constexpr double level_disagreement_m = 0.3;
// One crossing may sit on a steep slope where a few metres of position error read as half a metre of depth:
// a pair is warned about only when this many crossings agree.
inline constexpr std::size_t least_crossings_to_warn = 3;

// Two tracks closer than this sounded the same bottom: no farther than a hand-held fix's error, and near
// enough that a shelving bottom (1 in 10) differs by a few decimetres at most, which the medians even out.
inline constexpr double crossing_distance_m = 3.0;
// Depths are interpolated between consecutive soundings of a track no farther apart than this (a boat at
// speed logging every second); a longer step is a gap in the log, across which nothing is assumed.
inline constexpr double longest_interpolated_step_m = 20.0;
// A stretch of one track that runs within crossing_distance_m of another file's track counts as one crossing
// for every this many metres along it (begun ones included), so that a track run over twice weighs more
// than a glancing cross without counting each of its soundings.
inline constexpr double longest_crossing_m = 50.0;

// The crossings of every pair of tracks, each pair's median difference, and each file's correction: the least
// squares fit of the pairs' differences weighed by their crossings.
CrossoverLevels estimate_levels(std::span<const FileTrack> tracks);
// The same with the levels of the anchored files taken as they are: their corrections stay 0, and the files
// that meet them are fitted to them instead of summing to zero.
CrossoverLevels estimate_levels(std::span<const FileTrack> tracks,
                                std::span<const std::size_t> anchored_files);

} // namespace orvenil
