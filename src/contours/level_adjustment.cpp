#include "contours/level_adjustment.h"

#include "contours/disjoint_sets.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace orvenil {

namespace {

// The files of each joined set, in file order; the sets in the order of their first files.
std::vector<std::vector<std::size_t>> joined_sets(std::size_t file_count,
                                                  std::span<const PairDifference> pairs) {
    DisjointSets joined(file_count);
    for (const PairDifference& pair : pairs) {
        joined.join(pair.first_file, pair.second_file);
    }
    std::vector<std::size_t> set_of_root(file_count, file_count);
    std::vector<std::vector<std::size_t>> sets;
    for (std::size_t file = 0; file < file_count; ++file) {
        std::size_t& set = set_of_root[joined.root(file)];
        if (set == file_count) {
            set = sets.size();
            sets.emplace_back();
        }
        sets[set].push_back(file);
    }
    return sets;
}

using Matrix = std::vector<std::vector<double>>;

// Solves matrix * x = right_side by Gaussian elimination with partial pivoting. The matrices here are
// symmetric positive definite, so every pivot is positive.
std::vector<double> solve(Matrix matrix, std::vector<double> right_side) {
    const std::size_t size = right_side.size();
    for (std::size_t column = 0; column < size; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < size; ++row) {
            if (std::abs(matrix[row][column]) > std::abs(matrix[pivot][column])) {
                pivot = row;
            }
        }
        std::swap(matrix[column], matrix[pivot]);
        std::swap(right_side[column], right_side[pivot]);
        for (std::size_t row = column + 1; row < size; ++row) {
            const double factor = matrix[row][column] / matrix[column][column];
            for (std::size_t inner = column; inner < size; ++inner) {
                matrix[row][inner] -= factor * matrix[column][inner];
            }
            right_side[row] -= factor * right_side[column];
        }
    }
    std::vector<double> solution(size);
    for (std::size_t row = size; row-- > 0;) {
        double sum = right_side[row];
        for (std::size_t inner = row + 1; inner < size; ++inner) {
            sum -= matrix[row][inner] * solution[inner];
        }
        solution[row] = sum / matrix[row][row];
    }
    return solution;
}

// The normal equations of one joined set over its files that are not anchored (an anchored file's
// correction is 0 and drops out). Without an anchor the set's matrix is singular (adding one amount to every
// file changes nothing); adding 1 to every entry then makes it regular and its solution sum to zero, since
// the right side sums to zero and the fit's own matrix adds up to zero in every column.
std::vector<double> fit_of_set(std::span<const std::size_t> free_files, bool anchored,
                               std::span<const PairDifference> pairs,
                               std::span<const std::size_t> slot_of_file, std::size_t no_slot) {
    const std::size_t size = free_files.size();
    Matrix matrix(size, std::vector<double>(size, anchored ? 0.0 : 1.0));
    std::vector<double> right_side(size, 0.0);
    for (const PairDifference& pair : pairs) {
        const std::size_t first = slot_of_file[pair.first_file];
        const std::size_t second = slot_of_file[pair.second_file];
        if (first != no_slot) {
            matrix[first][first] += pair.weight;
            right_side[first] += pair.weight * pair.difference_m;
        }
        if (second != no_slot) {
            matrix[second][second] += pair.weight;
            right_side[second] -= pair.weight * pair.difference_m;
        }
        if (first != no_slot && second != no_slot) {
            matrix[first][second] -= pair.weight;
            matrix[second][first] -= pair.weight;
        }
    }
    return solve(std::move(matrix), std::move(right_side));
}

} // namespace

std::vector<double> adjust_levels(std::size_t file_count, std::span<const PairDifference> pairs,
                                  std::span<const std::size_t> anchored_files) {
    std::vector<char> is_anchored(file_count, 0);
    for (std::size_t file : anchored_files) {
        is_anchored[file] = 1;
    }
    std::vector<double> corrections(file_count, 0.0);
    const std::size_t no_slot = file_count;
    std::vector<std::size_t> slot_of_file(file_count, no_slot);
    for (const std::vector<std::size_t>& set : joined_sets(file_count, pairs)) {
        if (set.size() < 2) {
            continue;
        }
        std::vector<std::size_t> free_files;
        for (std::size_t file : set) {
            if (!is_anchored[file]) {
                slot_of_file[file] = free_files.size();
                free_files.push_back(file);
            }
        }
        const bool anchored = free_files.size() < set.size();
        std::vector<PairDifference> set_pairs;
        for (const PairDifference& pair : pairs) {
            if (std::binary_search(set.begin(), set.end(), pair.first_file)) {
                set_pairs.push_back(pair);
            }
        }
        const std::vector<double> fit = fit_of_set(free_files, anchored, set_pairs, slot_of_file, no_slot);
        for (std::size_t slot = 0; slot < free_files.size(); ++slot) {
            corrections[free_files[slot]] = fit[slot];
            slot_of_file[free_files[slot]] = no_slot;
        }
    }
    return corrections;
}

} // namespace orvenil
