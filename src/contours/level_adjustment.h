#pragma once

// Each file's level from the differences measured between pairs of files: the weighted least squares fit of
// one correction per file.

#include <cstddef>
#include <span>
#include <vector>

namespace orvenil {

// What a pair of files says about their levels.
struct PairDifference {
    std::size_t first_file = 0;
    std::size_t second_file = 0;
    double difference_m = 0.0; // how much deeper the second file reads than the first
    double weight = 1.0;       // positive
};

// The correction to add to the depths of each of file_count files so that, pair by pair, the second file's
// corrected depths meet the first's: the least squares fit of correction[second] - correction[first] =
// -difference_m, each pair weighed by its weight. An anchored file keeps 0: its level is taken as it is. In
// each set of files joined by pairs that holds no anchored file the corrections sum to zero, so that no file
// is taken as the truth. A file in no pair gets 0.
std::vector<double> adjust_levels(std::size_t file_count, std::span<const PairDifference> pairs,
                                  std::span<const std::size_t> anchored_files = {});

} // namespace orvenil
