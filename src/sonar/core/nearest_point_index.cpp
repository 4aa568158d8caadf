#include "sonar/core/nearest_point_index.h"

#include <algorithm>
#include <array>
#include <limits>

namespace orvenil {
namespace {

// Ranges of at most this many points are searched point by point.
constexpr std::size_t leaf_size = 8;

} // namespace

// One question: the place, the scales and the best point found so far.
struct NearestPointIndex::Search {
    const std::vector<Point>& points;
    double x;
    double y;
    double x_scale;
    double y_scale;
    double best_distance = std::numeric_limits<double>::infinity();
    std::optional<std::uint32_t> best;

    void consider(const Point& point) {
        const double dx = (point.x - x) * x_scale;
        const double dy = (point.y - y) * y_scale;
        const double distance = dx * dx + dy * dy;
        if (!best || distance < best_distance || (distance == best_distance && point.index > *best)) {
            best_distance = distance;
            best = point.index;
        }
    }

    // Searches the range [begin, end), whose cell (the part of the plane its points may occupy) lies
    // `cell_distance` (squared, on the screen) from the place; `offsets` are that distance's parts along x
    // and y. Tracking the whole distance to the cell, not only to the last splitting line, keeps a place far
    // outside the points from visiting most of the tree.
    void visit(std::size_t begin, std::size_t end, int axis, double cell_distance,
               std::array<double, 2>& offsets) {
        // A cell at the same distance may hold a later point, which wins the tie; the margin covers rounding
        // in the distance, which is summed up step by step.
        if (cell_distance > best_distance * (1 + 1e-12)) {
            return;
        }
        if (end - begin <= leaf_size) {
            for (std::size_t i = begin; i < end; ++i) {
                consider(points[i]);
            }
            return;
        }
        const std::size_t middle = begin + (end - begin) / 2;
        const Point& split = points[middle];
        consider(split);
        const double across = axis == 0 ? (x - split.x) * x_scale : (y - split.y) * y_scale;
        const int next_axis = 1 - axis;
        const bool smaller_side_first = across < 0;
        if (smaller_side_first) {
            visit(begin, middle, next_axis, cell_distance, offsets);
        } else {
            visit(middle + 1, end, next_axis, cell_distance, offsets);
        }
        const double before = offsets[axis];
        offsets[axis] = across;
        const double far_distance = cell_distance - before * before + across * across;
        if (smaller_side_first) {
            visit(middle + 1, end, next_axis, far_distance, offsets);
        } else {
            visit(begin, middle, next_axis, far_distance, offsets);
        }
        offsets[axis] = before;
    }
};

NearestPointIndex::NearestPointIndex(std::span<const double> x, std::span<const double> y) {
    const std::size_t count = std::min(x.size(), y.size());
    points_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        points_.push_back({x[i], y[i], static_cast<std::uint32_t>(i)});
    }
    build(0, points_.size(), 0);
}

void NearestPointIndex::build(std::size_t begin, std::size_t end, int axis) {
    if (end - begin <= leaf_size) {
        return;
    }
    const std::size_t middle = begin + (end - begin) / 2;
    const auto first = points_.begin();
    if (axis == 0) {
        std::nth_element(first + begin, first + middle, first + end,
                         [](const Point& a, const Point& b) { return a.x < b.x; });
    } else {
        std::nth_element(first + begin, first + middle, first + end,
                         [](const Point& a, const Point& b) { return a.y < b.y; });
    }
    build(begin, middle, 1 - axis);
    build(middle + 1, end, 1 - axis);
}

std::optional<std::size_t> NearestPointIndex::nearest(double x, double y, double x_scale,
                                                      double y_scale) const {
    if (points_.empty()) {
        return std::nullopt;
    }
    Search search{points_, x, y, x_scale, y_scale, std::numeric_limits<double>::infinity(), std::nullopt};
    std::array<double, 2> offsets{0.0, 0.0};
    search.visit(0, points_.size(), 0, 0.0, offsets);
    return search.best;
}

} // namespace orvenil
