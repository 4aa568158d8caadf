#pragma once

// Points sorted by the key of their square bucket (row * columns + column, every key shifted by one column
// and one row so that the buckets around one never wrap): the points of the 3 x 3 buckets around one, found
// in one pass. Shared by the neighbour test and the crossover search.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvenil {

// A run of consecutive points: the buckets of one row of three.
struct BucketRun {
    std::size_t begin;
    std::size_t end;
};

// The three runs of the 3 x 3 buckets around the bucket with this key. The keys must come in increasing
// order, from one set of cursors: the runs then only move forward, so that finding them all costs one pass.
inline std::array<BucketRun, 3> rows_around(const std::vector<std::uint64_t>& keys, std::uint64_t columns,
                                            std::uint64_t key, std::array<std::size_t, 3>& cursors) {
    std::array<BucketRun, 3> runs;
    for (std::uint64_t row = 0; row < 3; ++row) {
        const std::uint64_t first = key - columns - 1 + row * columns;
        std::size_t& begin = cursors[row];
        while (begin < keys.size() && keys[begin] < first) {
            ++begin;
        }
        std::size_t end = begin;
        while (end < keys.size() && keys[end] < first + 3) {
            ++end;
        }
        runs[row] = {begin, end};
    }
    return runs;
}

} // namespace orvenil
