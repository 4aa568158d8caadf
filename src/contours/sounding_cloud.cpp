#include "contours/sounding_cloud.h"

#include "contours/gdal_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace orvenil {

namespace {

constexpr double metres_per_degree = 111'320.0;
constexpr double far_factor = 10.0;
constexpr double far_minimum_m = 1000.0;
constexpr double spike_radius_m = 10.0;
constexpr std::size_t spike_neighbours = 8;
constexpr std::size_t spike_least_neighbours = 2;
constexpr std::size_t cancel_check_every = 1 << 15;

bool is_position(double lon, double lat) {
    return std::isfinite(lon) && std::isfinite(lat) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0;
}

double level_correction(const BottomSettings& settings, const std::string& source_file) {
    const auto found = settings.level_corrections_m.find(source_file);
    return found == settings.level_corrections_m.end() ? 0.0 : found->second;
}

double median_of(std::vector<double>& values) {
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) {
        return upper;
    }
    const double lower = *std::max_element(values.begin(), values.begin() + middle);
    return (lower + upper) / 2.0;
}

// The points sorted into square buckets of spike_radius_m, so that a point's neighbours within that radius
// are in the 3 x 3 buckets around its own. The points of one bucket share those buckets, so they are visited
// bucket by bucket and the three rows of neighbours are looked up once per bucket.
class NeighbourBuckets {
public:
    struct Entry {
        std::uint64_t key;
        std::uint32_t index;
        bool operator<(const Entry& other) const {
            return key < other.key || (key == other.key && index < other.index);
        }
    };
    using Iterator = std::vector<Entry>::const_iterator;
    struct Range {
        Iterator begin;
        Iterator end;
    };

    explicit NeighbourBuckets(const SoundingCloud& cloud) : cloud_(cloud) {
        origin_x_ = *std::min_element(cloud.x.begin(), cloud.x.end());
        origin_y_ = *std::min_element(cloud.y.begin(), cloud.y.end());
        columns_ = column_of(*std::max_element(cloud.x.begin(), cloud.x.end())) + 3;
        entries_.reserve(cloud.size());
        for (std::size_t index = 0; index < cloud.size(); ++index) {
            entries_.push_back({key_of(column_of(cloud.x[index]), row_of(cloud.y[index])),
                                static_cast<std::uint32_t>(index)});
        }
        std::sort(entries_.begin(), entries_.end());
    }

    const std::vector<Entry>& entries() const { return entries_; }

    // The entries of the 3 x 3 buckets around the bucket with this key, as three runs of consecutive keys.
    std::array<Range, 3> around(std::uint64_t key) const {
        std::array<Range, 3> rows;
        for (std::uint64_t row = 0; row < 3; ++row) {
            // Keys are shifted by one column and one row, so key - columns_ - 1 never wraps.
            const std::uint64_t first = key - columns_ - 1 + row * columns_;
            const Iterator begin = std::lower_bound(entries_.begin(), entries_.end(), Entry{first, 0});
            const Iterator end = std::lower_bound(begin, entries_.end(), Entry{first + 3, 0});
            rows[row] = {begin, end};
        }
        return rows;
    }

    // The depths of the nearest neighbours of a point (at most spike_neighbours, within the radius).
    void nearest_depths(std::size_t index, const std::array<Range, 3>& rows,
                        std::vector<std::pair<double, double>>& candidates,
                        std::vector<double>& depths) const {
        candidates.clear();
        const double x = cloud_.x[index];
        const double y = cloud_.y[index];
        for (const Range& row : rows) {
            for (Iterator entry = row.begin; entry != row.end; ++entry) {
                const double dx = cloud_.x[entry->index] - x;
                const double dy = cloud_.y[entry->index] - y;
                const double squared = dx * dx + dy * dy;
                if (entry->index != index && squared <= spike_radius_m * spike_radius_m) {
                    candidates.emplace_back(squared, cloud_.depth[entry->index]);
                }
            }
        }
        if (candidates.size() > spike_neighbours) {
            std::nth_element(candidates.begin(), candidates.begin() + spike_neighbours, candidates.end());
            candidates.resize(spike_neighbours);
        }
        depths.clear();
        for (const auto& candidate : candidates) {
            depths.push_back(candidate.second);
        }
    }

private:
    std::uint64_t column_of(double x) const {
        return static_cast<std::uint64_t>((x - origin_x_) / spike_radius_m) + 1;
    }
    std::uint64_t row_of(double y) const {
        return static_cast<std::uint64_t>((y - origin_y_) / spike_radius_m) + 1;
    }
    std::uint64_t key_of(std::uint64_t column, std::uint64_t row) const { return row * columns_ + column; }

    const SoundingCloud& cloud_;
    double origin_x_ = 0.0;
    double origin_y_ = 0.0;
    std::uint64_t columns_ = 0;
    std::vector<Entry> entries_;
};

bool is_spike(double depth, std::vector<double>& neighbour_depths) {
    if (neighbour_depths.size() < spike_least_neighbours) {
        return false;
    }
    const double median = median_of(neighbour_depths);
    return median > 0.0 && std::abs(depth - median) > median / 2.0;
}

} // namespace

void SoundingCloud::keep(const std::vector<char>& flags) {
    std::size_t kept = 0;
    for (std::size_t index = 0; index < size(); ++index) {
        if (flags[index]) {
            x[kept] = x[index];
            y[kept] = y[index];
            depth[kept] = depth[index];
            ++kept;
        }
    }
    x.resize(kept);
    y.resize(kept);
    depth.resize(kept);
}

SoundingCloud collect_soundings(std::span<const SoundingFile> files, const BottomSettings& settings,
                                std::size_t& dropped) {
    SoundingCloud cloud;
    dropped = 0;
    for (const SoundingFile& file : files) {
        const double correction = settings.transducer_offset_m + level_correction(settings, file.source_file);
        for (const PointRecord& point : file.points) {
            if (!point.depth || std::isnan(*point.depth)) {
                continue;
            }
            const double depth = *point.depth;
            if (!is_position(point.lon, point.lat) || !std::isfinite(depth) || depth <= shallowest_depth_m) {
                ++dropped;
                continue;
            }
            cloud.x.push_back(point.lon);
            cloud.y.push_back(point.lat);
            cloud.depth.push_back(depth + correction);
        }
    }
    return cloud;
}

std::size_t leave_out_far_points(SoundingCloud& cloud) {
    if (cloud.size() < 2) {
        return 0;
    }
    std::vector<double> scratch = cloud.x;
    const double median_lon = median_of(scratch);
    scratch = cloud.y;
    const double median_lat = median_of(scratch);
    const double metres_per_lon_degree = metres_per_degree * std::cos(median_lat * std::numbers::pi / 180.0);
    std::vector<double> distances(cloud.size());
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        distances[index] = std::hypot((cloud.x[index] - median_lon) * metres_per_lon_degree,
                                      (cloud.y[index] - median_lat) * metres_per_degree);
    }
    scratch = distances;
    const double limit = std::max(far_factor * median_of(scratch), far_minimum_m);
    std::vector<char> near(cloud.size());
    std::size_t far = 0;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        near[index] = distances[index] <= limit;
        far += near[index] ? 0 : 1;
    }
    if (far > 0) {
        cloud.keep(near);
    }
    return far;
}

std::size_t drop_spikes(SoundingCloud& cloud, const std::atomic<bool>* cancel) {
    if (cloud.size() < spike_least_neighbours + 1) {
        return 0;
    }
    const NeighbourBuckets buckets(cloud);
    const auto& entries = buckets.entries();
    std::vector<char> kept(cloud.size(), 1);
    std::vector<std::pair<double, double>> candidates;
    std::vector<double> depths;
    std::size_t spikes = 0;
    std::size_t visited = 0;
    for (auto bucket = entries.begin(); bucket != entries.end();) {
        const auto rows = buckets.around(bucket->key);
        auto entry = bucket;
        for (; entry != entries.end() && entry->key == bucket->key; ++entry) {
            if (++visited % cancel_check_every == 0 && gdal_support::is_cancelled(cancel)) {
                return 0;
            }
            buckets.nearest_depths(entry->index, rows, candidates, depths);
            if (is_spike(cloud.depth[entry->index], depths)) {
                kept[entry->index] = 0;
                ++spikes;
            }
        }
        bucket = entry;
    }
    if (spikes > 0) {
        cloud.keep(kept);
    }
    return spikes;
}

} // namespace orvenil
