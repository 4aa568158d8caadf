#include "contours/lake_groups.h"

#include "contours/disjoint_sets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <unordered_map>

namespace orvenil {

namespace {

constexpr double earth_radius_m = 6'378'137.0;
// Cell numbers are shifted so that three of them fit 21 bits each: the Earth's radius is some 3,200 cells.
constexpr std::int64_t cell_shift = 1 << 20;

std::uint64_t cell_key(std::int64_t x, std::int64_t y, std::int64_t z) {
    return (static_cast<std::uint64_t>(x + cell_shift) << 42) |
           (static_cast<std::uint64_t>(y + cell_shift) << 21) | static_cast<std::uint64_t>(z + cell_shift);
}

// The cell on a cube lattice over the Earth's centre: points of touching cells lie within some 3.5 cells.
struct Cell {
    std::int64_t x, y, z;
};

Cell cell_of(double lon, double lat) {
    const double lambda = lon * std::numbers::pi / 180.0;
    const double phi = lat * std::numbers::pi / 180.0;
    const auto index = [](double metres) {
        return static_cast<std::int64_t>(std::floor(metres / lake_separation_m));
    };
    return {index(earth_radius_m * std::cos(phi) * std::cos(lambda)),
            index(earth_radius_m * std::cos(phi) * std::sin(lambda)), index(earth_radius_m * std::sin(phi))};
}

} // namespace

std::vector<std::vector<std::uint32_t>> lake_groups(const SoundingCloud& cloud) {
    std::unordered_map<std::uint64_t, std::size_t> cell_numbers;
    std::vector<Cell> cells;
    std::vector<std::size_t> cell_of_point(cloud.size());
    // Fixes follow each other along tracks: one within this many degrees of the last one placed takes its
    // cell without the trigonometry. A fix taken into a neighbouring cell is harmless, as touching cells
    // join.
    constexpr double same_cell_degrees = 1e-4;
    Cell cell{};
    double placed_lon = std::numeric_limits<double>::infinity();
    double placed_lat = 0.0;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        if (std::abs(cloud.x[index] - placed_lon) > same_cell_degrees ||
            std::abs(cloud.y[index] - placed_lat) > same_cell_degrees) {
            cell = cell_of(cloud.x[index], cloud.y[index]);
            placed_lon = cloud.x[index];
            placed_lat = cloud.y[index];
        }
        const auto [found, inserted] =
            cell_numbers.try_emplace(cell_key(cell.x, cell.y, cell.z), cells.size());
        if (inserted) {
            cells.push_back(cell);
        }
        cell_of_point[index] = found->second;
    }
    DisjointSets sets(cells.size());
    for (std::size_t number = 0; number < cells.size(); ++number) {
        const Cell& cell = cells[number];
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = cell_numbers.find(cell_key(cell.x + dx, cell.y + dy, cell.z + dz));
                    if (found != cell_numbers.end()) {
                        sets.join(number, found->second);
                    }
                }
            }
        }
    }
    std::unordered_map<std::size_t, std::size_t> group_of_root;
    std::vector<std::vector<std::uint32_t>> groups;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        const auto [found, inserted] =
            group_of_root.try_emplace(sets.root(cell_of_point[index]), groups.size());
        if (inserted) {
            groups.emplace_back();
        }
        groups[found->second].push_back(static_cast<std::uint32_t>(index));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return groups;
}

} // namespace orvenil
