#include "contours/sounding_cloud.h"

#include "contours/gdal_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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
// are in the 3 x 3 buckets around its own. The points are copied in bucket order, so that the buckets of one
// row of three are one run of consecutive points, and visited bucket by bucket, so that the three runs of
// neighbours are looked up once per bucket.
class NeighbourBuckets {
public:
    struct Run {
        std::size_t begin;
        std::size_t end;
    };

    explicit NeighbourBuckets(const SoundingCloud& cloud) {
        origin_x_ = *std::min_element(cloud.x.begin(), cloud.x.end());
        origin_y_ = *std::min_element(cloud.y.begin(), cloud.y.end());
        columns_ = column_of(*std::max_element(cloud.x.begin(), cloud.x.end())) + 3;
        const std::uint64_t rows = row_of(*std::max_element(cloud.y.begin(), cloud.y.end())) + 3;
        std::vector<std::uint64_t> point_keys(cloud.size());
        for (std::size_t index = 0; index < cloud.size(); ++index) {
            point_keys[index] = key_of(column_of(cloud.x[index]), row_of(cloud.y[index]));
        }
        const std::vector<std::uint32_t> order =
            rows * columns_ <= counting_sort_buckets_per_point * cloud.size()
                ? counted_order(point_keys, rows * columns_)
                : sorted_order(point_keys);
        keys_.reserve(order.size());
        x_.reserve(order.size());
        y_.reserve(order.size());
        depth_.reserve(order.size());
        for (std::uint32_t index : order) {
            keys_.push_back(point_keys[index]);
            x_.push_back(cloud.x[index]);
            y_.push_back(cloud.y[index]);
            depth_.push_back(cloud.depth[index]);
        }
        indices_ = order;
    }

    std::size_t size() const { return keys_.size(); }
    std::uint64_t key(std::size_t position) const { return keys_[position]; }
    double depth(std::size_t position) const { return depth_[position]; }
    std::uint32_t index(std::size_t position) const { return indices_[position]; }

    // The points of the 3 x 3 buckets around the bucket with this key, as three runs. The keys must come in
    // increasing order, from one set of cursors: the runs then only move forward, so that finding them all
    // costs one pass over the points.
    std::array<Run, 3> around(std::uint64_t key, std::array<std::size_t, 3>& cursors) const {
        std::array<Run, 3> runs;
        for (std::uint64_t row = 0; row < 3; ++row) {
            // Keys are shifted by one column and one row, so key - columns_ - 1 never wraps.
            const std::uint64_t first = key - columns_ - 1 + row * columns_;
            std::size_t& begin = cursors[row];
            while (begin < keys_.size() && keys_[begin] < first) {
                ++begin;
            }
            std::size_t end = begin;
            while (end < keys_.size() && keys_[end] < first + 3) {
                ++end;
            }
            runs[row] = {begin, end};
        }
        return runs;
    }

    // The depths of the nearest neighbours of the point at this position (at most spike_neighbours, within
    // the radius; of equally near ones the shallower), in no order. Candidates are gathered without
    // branching on the distance, which no processor can predict here.
    void nearest_depths(std::size_t position, const std::array<Run, 3>& runs,
                        std::vector<std::pair<double, double>>& candidates,
                        std::vector<double>& depths) const {
        const std::size_t most =
            (runs[0].end - runs[0].begin) + (runs[1].end - runs[1].begin) + (runs[2].end - runs[2].begin);
        if (candidates.size() < most) {
            candidates.resize(most);
        }
        const double x = x_[position];
        const double y = y_[position];
        std::size_t count = 0;
        for (const Run& run : runs) {
            for (std::size_t other = run.begin; other < run.end; ++other) {
                const double dx = x_[other] - x;
                const double dy = y_[other] - y;
                const double squared = dx * dx + dy * dy;
                candidates[count] = {squared, depth_[other]};
                count += (squared <= spike_radius_m * spike_radius_m) & (other != position);
            }
        }
        if (count > spike_neighbours) {
            // Nearest first, then shallowest; spelt out, as pair's own ordering goes through a three-way
            // comparison of doubles that costs several times as much.
            std::nth_element(candidates.begin(), candidates.begin() + spike_neighbours,
                             candidates.begin() + static_cast<std::ptrdiff_t>(count),
                             [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
                                 return a.first < b.first || (a.first == b.first && a.second < b.second);
                             });
            count = spike_neighbours;
        }
        depths.clear();
        for (std::size_t slot = 0; slot < count; ++slot) {
            depths.push_back(candidates[slot].second);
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

    // The points' indices by bucket: counted into place when there are not many more buckets than points
    // (a lake sounded all over), sorted otherwise (points spread thin over a large extent). The order within
    // a bucket does not matter: a point's neighbours are chosen by distance and depth.
    static constexpr std::uint64_t counting_sort_buckets_per_point = 4;

    static std::vector<std::uint32_t> counted_order(const std::vector<std::uint64_t>& keys,
                                                    std::uint64_t buckets) {
        std::vector<std::uint32_t> starts(buckets + 1, 0);
        for (std::uint64_t key : keys) {
            ++starts[key + 1];
        }
        for (std::size_t bucket = 1; bucket < starts.size(); ++bucket) {
            starts[bucket] += starts[bucket - 1];
        }
        std::vector<std::uint32_t> order(keys.size());
        for (std::size_t index = 0; index < keys.size(); ++index) {
            order[starts[keys[index]]++] = static_cast<std::uint32_t>(index);
        }
        return order;
    }

    static std::vector<std::uint32_t> sorted_order(const std::vector<std::uint64_t>& keys) {
        std::vector<std::uint32_t> order(keys.size());
        for (std::size_t index = 0; index < keys.size(); ++index) {
            order[index] = static_cast<std::uint32_t>(index);
        }
        std::sort(order.begin(), order.end(),
                  [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        return order;
    }

    double origin_x_ = 0.0;
    double origin_y_ = 0.0;
    std::uint64_t columns_ = 0;
    // In bucket order.
    std::vector<std::uint64_t> keys_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> depth_;
    std::vector<std::uint32_t> indices_;
};

bool is_spike(double depth, std::vector<double>& neighbour_depths) {
    const std::size_t count = neighbour_depths.size();
    if (count < spike_least_neighbours) {
        return false;
    }
    // A handful of depths: sorting them is the quickest way to their median.
    std::sort(neighbour_depths.begin(), neighbour_depths.end());
    const double median = count % 2 == 1
                              ? neighbour_depths[count / 2]
                              : (neighbour_depths[count / 2 - 1] + neighbour_depths[count / 2]) / 2.0;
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
    std::vector<char> kept(cloud.size(), 1);
    std::vector<std::pair<double, double>> candidates;
    std::vector<double> depths;
    std::size_t spikes = 0;
    std::array<std::size_t, 3> cursors{};
    for (std::size_t bucket = 0; bucket < buckets.size();) {
        const auto runs = buckets.around(buckets.key(bucket), cursors);
        std::size_t position = bucket;
        for (; position < buckets.size() && buckets.key(position) == buckets.key(bucket); ++position) {
            if ((position + 1) % cancel_check_every == 0 && gdal_support::is_cancelled(cancel)) {
                return 0;
            }
            buckets.nearest_depths(position, runs, candidates, depths);
            if (is_spike(buckets.depth(position), depths)) {
                kept[buckets.index(position)] = 0;
                ++spikes;
            }
        }
        bucket = position;
    }
    if (spikes > 0) {
        cloud.keep(kept);
    }
    return spikes;
}

} // namespace orvenil
