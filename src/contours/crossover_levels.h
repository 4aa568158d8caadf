#pragma once

// Where the tracks of two files cross or run over each other, both sounded the same bottom: the difference of
// their depths there is the difference of their water levels (crossover analysis, as hydrographers check
// survey lines). From those differences each file's level is estimated against the others.

#include <cstddef>
#include <span>
#include <vector>

namespace orvenil {

// One file's soundings in its own order (time order, else the file's), positions in metres of one local frame
// shared by all the files, depths with every correction already applied.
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
    // Pairs whose median difference exceeds level_disagreement_m, largest first.
    std::vector<LevelDisagreement> disagreements;
};

// Two files whose levels differ by more than this are worth a warning: more than a sounder's error, enough to
// draw false rings where their tracks interleave.
inline constexpr double level_disagreement_m = 0.3;

CrossoverLevels estimate_levels(std::span<const FileTrack> tracks);

} // namespace orvenil
