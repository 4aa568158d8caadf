#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvenil {

// Finds, among fixed points of the plane, the one nearest to a place, with distances measured on a screen:
// each axis has its own scale (pixels per unit), which the caller gives with every question because zooming
// changes it. A k-d tree: building takes O(n log n), a question about O(log n) for points spread over an
// area. Coordinates must be finite.
class NearestPointIndex {
public:
    // The points are (x[i], y[i]); both spans have the same length, below 2^32.
    NearestPointIndex(std::span<const double> x, std::span<const double> y);

    // The index of the point nearest to (x, y), where a distance along x counts x_scale times and along y
    // y_scale times. Of points at the same distance the one with the largest index (the one drawn last,
    // on top) is given. Nothing when there are no points.
    std::optional<std::size_t> nearest(double x, double y, double x_scale, double y_scale) const;

    std::size_t size() const { return points_.size(); }

private:
    struct Point {
        double x;
        double y;
        std::uint32_t index;
    };
    struct Search;

    void build(std::size_t begin, std::size_t end, int axis);

    // The points in tree order: each range [begin, end) longer than a leaf has its splitting point in the
    // middle, smaller coordinates on the axis of its depth before it, larger after it.
    std::vector<Point> points_;
};

} // namespace orvenil
