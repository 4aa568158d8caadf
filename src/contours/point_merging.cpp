/*
 * Thins a cloud of soundings by averaging the points that fall in the same square of a grid.
 * Control first goes to a search for the side, which recounts the occupied squares for each side
 * it tries. A last pass then sums positions and depths per occupied square and divides by the
 * number of points. Search and pass number the squares alike, so the count that ended the search
 * is also the number of points returned.
 */
#include "contours/point_merging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orvenil {

namespace {

constexpr double least_growth = 1.1;
// A side so small that the squares would not fit in memory is never tried.
constexpr std::size_t most_squares = std::size_t{1} << 24;

// The squares of one side over the points' extent, numbered row after row.
class SquareIndex {
public:
    SquareIndex(const SoundingCloud& cloud, double side) : side_(side) {
        origin_x_ = *std::min_element(cloud.x.begin(), cloud.x.end());
        origin_y_ = *std::min_element(cloud.y.begin(), cloud.y.end());
        const double max_x = *std::max_element(cloud.x.begin(), cloud.x.end());
        const double max_y = *std::max_element(cloud.y.begin(), cloud.y.end());
        // The extra column holds the easternmost point: an extent of 8 m with a 4 m side gives 2 +
        // 1 = 3 columns, and that point falls in column 2. An extent of zero still gives one.
        columns_ = static_cast<std::size_t>((max_x - origin_x_) / side) + 1;
        rows_ = static_cast<std::size_t>((max_y - origin_y_) / side) + 1;
    }

    std::size_t count() const { return columns_ * rows_; }
    // Takes only points of the cloud the index was built from: one west or south of the origin
    // would give a negative quotient, which has no valid unsigned value.
    std::size_t of(double x, double y) const {
        const auto column = std::min(static_cast<std::size_t>((x - origin_x_) / side_), columns_ - 1);
        const auto row = std::min(static_cast<std::size_t>((y - origin_y_) / side_), rows_ - 1);
        return row * columns_ + column;
    }

private:
    double side_;
    double origin_x_;
    double origin_y_;
    std::size_t columns_;
    std::size_t rows_;
};

std::size_t occupied_squares(const SoundingCloud& cloud, const SquareIndex& squares) {
    std::vector<char> occupied(squares.count(), 0);
    std::size_t count = 0;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        char& square = occupied[squares.of(cloud.x[index], cloud.y[index])];
        count += square ? 0 : 1;
        square = 1;
    }
    return count;
}

// The side for which at most max_points squares are occupied: grown by the square root of the excess (the
// count falls with the area when the points cover the water, slower along lone tracks), at least by 10 %.
double fitting_side(const SoundingCloud& cloud, double side, double largest_side, std::size_t max_points) {
    while (SquareIndex(cloud, side).count() > most_squares) {
        side *= 2.0;
    }
    while (side < largest_side) {
        const std::size_t occupied = occupied_squares(cloud, SquareIndex(cloud, side));
        if (occupied <= max_points) {
            return side;
        }
        // With 40,000 squares occupied and 10,000 allowed the side doubles; with 10,100 the root
        // is about 1.005, so 1.1 applies and saves many near-identical recounts. The cap makes the
        // loop end exactly at the largest side.
        side = std::min(largest_side,
                        side * std::max(least_growth, std::sqrt(static_cast<double>(occupied) / max_points)));
    }
    // No count is made at this side, so more than max_points squares may be occupied.
    return side;
}

} // namespace

MergedPoints merge_close_points(const SoundingCloud& cloud, double first_square_m, double largest_square_m,
                                std::size_t max_points) {
    MergedPoints merged;
    if (cloud.size() == 0) {
        return merged;
    }
    // A largest side below the first leaves the first in force. Three points are the fewest that
    // make a triangle.
    merged.square_m = fitting_side(cloud, first_square_m, std::max(first_square_m, largest_square_m),
                                   std::max<std::size_t>(max_points, 3));
    const SquareIndex squares(cloud, merged.square_m);
    // UINT32_MAX marks a square without points so far; slots are handed out in the order squares
    // are first met.
    std::vector<std::uint32_t> slot_of_square(squares.count(), UINT32_MAX);
    std::vector<std::uint32_t> members;
    SoundingCloud& sums = merged.points;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        std::uint32_t& slot = slot_of_square[squares.of(cloud.x[index], cloud.y[index])];
        if (slot == UINT32_MAX) {
            slot = static_cast<std::uint32_t>(members.size());
            members.push_back(0);
            sums.x.push_back(0.0);
            sums.y.push_back(0.0);
            sums.depth.push_back(0.0);
        }
        ++members[slot];
        sums.x[slot] += cloud.x[index];
        sums.y[slot] += cloud.y[index];
        sums.depth[slot] += cloud.depth[index];
    }
    for (std::size_t slot = 0; slot < members.size(); ++slot) {
        sums.x[slot] /= members[slot];
        sums.y[slot] /= members[slot];
        sums.depth[slot] /= members[slot];
    }
    return merged;
}

} // namespace orvenil
