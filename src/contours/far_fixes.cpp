#include "contours/far_fixes.h"

#include "gpx/longitude_unwrap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace orvenil {

namespace {

constexpr double earth_radius_m = 6'378'137.0;
// Cells whose diagonal is the company radius, so that the points of one cell keep each other company.
constexpr double cell_m = 288.675'134'594'812'9; // far_company_radius_m / sqrt(3)
// A point's company lies within this many cells of its own in each direction (500 / 288.7, rounded up).
constexpr std::int64_t cell_reach = 2;
// Cell numbers are shifted by this much, so that the three of them fit 16 bits each (the Earth's radius is
// some 22,100 cells).
constexpr std::int64_t cell_shift = 1 << 15;

// A place on the sphere in metres from the Earth's centre. Floats: half a metre at the Earth's radius is
// nothing next to the company radius, and a million of them take 12 MB.
struct SpherePoint {
    float x;
    float y;
    float z;
};

SpherePoint on_sphere(double lon, double lat) {
    const double lambda = lon * std::numbers::pi / 180.0;
    const double phi = lat * std::numbers::pi / 180.0;
    return {static_cast<float>(earth_radius_m * std::cos(phi) * std::cos(lambda)),
            static_cast<float>(earth_radius_m * std::cos(phi) * std::sin(lambda)),
            static_cast<float>(earth_radius_m * std::sin(phi))};
}

// Closer than the company radius; the chord stands for the arc, which it matches to a micrometre at 500 m.
bool in_company(const SpherePoint& a, const SpherePoint& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz <= far_company_radius_m * far_company_radius_m;
}

std::int64_t cell_of(double coordinate) {
    return static_cast<std::int64_t>(std::floor(coordinate / cell_m)) + cell_shift;
}

std::uint64_t key_of(std::int64_t x, std::int64_t y, std::int64_t z) {
    return (static_cast<std::uint64_t>(x) << 32) | (static_cast<std::uint64_t>(y) << 16) |
           static_cast<std::uint64_t>(z);
}

std::uint64_t key_of(const SpherePoint& point) {
    return key_of(cell_of(point.x), cell_of(point.y), cell_of(point.z));
}

// Calls visit(key) for the cells within cell_reach of the cell with this key, its own included.
template <typename Visit> void for_cells_around(std::uint64_t key, Visit visit) {
    const auto x = static_cast<std::int64_t>(key >> 32);
    const auto y = static_cast<std::int64_t>((key >> 16) & 0xffff);
    const auto z = static_cast<std::int64_t>(key & 0xffff);
    for (std::int64_t dx = -cell_reach; dx <= cell_reach; ++dx) {
        for (std::int64_t dy = -cell_reach; dy <= cell_reach; ++dy) {
            for (std::int64_t dz = -cell_reach; dz <= cell_reach; ++dz) {
                visit(key_of(x + dx, y + dy, z + dz));
            }
        }
    }
}

// The number of points in each cell. Points come along tracks, so that most follow one of their own cell:
// those are counted without a look-up.
std::unordered_map<std::uint64_t, std::uint32_t> cell_counts(const std::vector<std::uint64_t>& keys) {
    std::unordered_map<std::uint64_t, std::uint32_t> counts;
    std::size_t run_start = 0;
    for (std::size_t index = 1; index <= keys.size(); ++index) {
        if (index == keys.size() || keys[index] != keys[run_start]) {
            counts[keys[run_start]] += static_cast<std::uint32_t>(index - run_start);
            run_start = index;
        }
    }
    return counts;
}

} // namespace

std::size_t leave_out_far_points(SoundingCloud& cloud) {
    std::vector<SpherePoint> places(cloud.size());
    std::vector<std::uint64_t> keys(cloud.size());
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        places[index] = on_sphere(cloud.x[index], cloud.y[index]);
        keys[index] = key_of(places[index]);
    }
    const auto counts = cell_counts(keys);
    // Points in a cell of more than far_least_company have their company there; the others are looked at
    // one by one, against the points of the cells around theirs.
    std::vector<std::size_t> doubtful;
    bool thin = false;
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (index == 0 || keys[index] != keys[index - 1]) {
            thin = counts.at(keys[index]) <= far_least_company;
        }
        if (thin) {
            doubtful.push_back(index);
        }
    }
    if (doubtful.empty()) {
        return 0;
    }
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> members;
    for (std::size_t index : doubtful) {
        for_cells_around(keys[index], [&](std::uint64_t key) {
            if (counts.contains(key)) {
                members.try_emplace(key);
            }
        });
    }
    std::vector<std::uint32_t>* cell = nullptr;
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (index == 0 || keys[index] != keys[index - 1]) {
            const auto found = members.find(keys[index]);
            cell = found == members.end() ? nullptr : &found->second;
        }
        if (cell != nullptr) {
            cell->push_back(static_cast<std::uint32_t>(index));
        }
    }
    std::vector<char> kept(cloud.size(), 1);
    std::size_t far = 0;
    for (std::size_t index : doubtful) {
        std::size_t company = 0;
        for_cells_around(keys[index], [&](std::uint64_t key) {
            const auto found = members.find(key);
            if (company >= far_least_company || found == members.end()) {
                return;
            }
            for (std::uint32_t other : found->second) {
                company += other != index && in_company(places[index], places[other]) ? 1 : 0;
            }
        });
        if (company < far_least_company) {
            kept[index] = 0;
            ++far;
        }
    }
    if (far == cloud.size()) {
        return 0;
    }
    if (far > 0) {
        cloud.keep(kept);
    }
    return far;
}

void unwrap_longitudes(SoundingCloud& cloud) {
    unwrap_longitudes(std::span<double>(cloud.x));
}

} // namespace orvenil
