#include "contours/sounding_cloud.h"

#include "contours/bucket_rows.h"
#include "contours/cancel_flag.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace orvenil {

namespace {

constexpr std::size_t spike_neighbours = 8;
// A depth may differ from its neighbours' by this much per metre of their distance besides half their median:
// neighbours 20 m away on a shelving shore are a metre or two deeper, and a point there is no spike for it.
constexpr double spike_slope_allowance = 0.1;
// The buckets' side is this many times the side of the square each point has to itself over the extent, so
// that the 3 x 3 buckets around a point hold its nearest neighbours in most surveys: about 10 m for a million
// points over a lake 5 km across, 32 m for a hundred thousand, where tracks 20 m apart have points 16 m
// apart.
constexpr double bucket_side_per_point_side = 2.0;
constexpr double least_bucket_side_m = 1.0;
constexpr std::size_t cancel_check_every = 1 << 10;
// Fewer points are judged on one thread; more, on at most this many.
constexpr std::size_t least_points_per_thread = 50'000;
constexpr std::size_t most_threads = 8;
// A point is judged by its neighbours only when at least this many readings of other runs are near: fewer
// could be one spike themselves.
constexpr std::size_t spike_least_witnesses = 3;
// As survey_tracks' same_run: readings of one stretch of one track.
constexpr double own_run_detour = 2.0;
constexpr double own_run_slack_m = 2.0;

bool is_position(double lon, double lat) {
    return std::isfinite(lon) && std::isfinite(lat) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0;
}

double level_correction(const BottomSettings& settings, const std::string& source_file) {
    const auto found = settings.level_corrections_m.find(source_file);
    return found == settings.level_corrections_m.end() ? 0.0 : found->second;
}

double bucket_side_for(const SoundingCloud& cloud, double largest_gap_m) {
    const auto [min_x, max_x] = std::minmax_element(cloud.x.begin(), cloud.x.end());
    const auto [min_y, max_y] = std::minmax_element(cloud.y.begin(), cloud.y.end());
    const double area = std::max(*max_x - *min_x, 1.0) * std::max(*max_y - *min_y, 1.0);
    const double side = bucket_side_per_point_side * std::sqrt(area / static_cast<double>(cloud.size()));
    return std::clamp(side, least_bucket_side_m, std::max(largest_gap_m, least_bucket_side_m));
}

// The points sorted into square buckets, so that a point's neighbours within one side are in the 3 x 3
// buckets around its own. The points are copied in bucket order, so that the buckets of one row of three are
// one run of consecutive points, and visited bucket by bucket, so that the three runs of neighbours are
// looked up once per bucket. The few points whose nearest neighbours lie farther are looked up in wider
// squares of buckets, up to the largest gap.
class NeighbourBuckets {
public:
    using Run = BucketRun;

    struct Candidate {
        double squared_distance;
        double depth;
        double raw_depth;
    };

    struct Scratch {
        std::vector<Candidate> candidates;
        std::vector<Run> runs;
        std::vector<double> depths;
        std::vector<double> raw_depths;
        std::vector<double> squared_distances;
        bool own_run_near = false; // a reading of the point's own run lies within the reach
    };

    NeighbourBuckets(const SoundingCloud& cloud, double largest_gap_m)
        : side_(bucket_side_for(cloud, largest_gap_m)), largest_gap_(largest_gap_m) {
        origin_x_ = *std::min_element(cloud.x.begin(), cloud.x.end());
        origin_y_ = *std::min_element(cloud.y.begin(), cloud.y.end());
        columns_ = column_of(*std::max_element(cloud.x.begin(), cloud.x.end())) + 3;
        rows_ = row_of(*std::max_element(cloud.y.begin(), cloud.y.end())) + 3;
        std::vector<std::uint64_t> point_keys(cloud.size());
        for (std::size_t index = 0; index < cloud.size(); ++index) {
            point_keys[index] = key_of(column_of(cloud.x[index]), row_of(cloud.y[index]));
        }
        const std::vector<std::uint32_t> order =
            rows_ * columns_ <= counting_sort_buckets_per_point * cloud.size()
                ? counted_order(point_keys, rows_ * columns_)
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
            raw_depth_.push_back(cloud.has_tracks() ? cloud.raw_depth[index] : cloud.depth[index]);
            // Without tracks every point is a run of its own.
            track_.push_back(cloud.has_tracks() ? cloud.track[index] : index);
            along_.push_back(cloud.has_tracks() ? cloud.along[index] : 0.0);
        }
        indices_ = order;
        // Beyond this many buckets the square covers every point.
        widest_reach_ = std::max(rows_, columns_);
    }

    std::size_t size() const { return keys_.size(); }
    std::uint64_t key(std::size_t position) const { return keys_[position]; }
    double depth(std::size_t position) const { return depth_[position]; }
    double raw_depth(std::size_t position) const { return raw_depth_[position]; }
    std::uint32_t index(std::size_t position) const { return indices_[position]; }

    // The points of the 3 x 3 buckets around the bucket with this key, as three runs. The keys must come in
    // increasing order, from one set of cursors: the runs then only move forward, so that finding them all
    // costs one pass over the points.
    std::array<Run, 3> around(std::uint64_t key, std::array<std::size_t, 3>& cursors) const {
        return rows_around(keys_, columns_, key, cursors);
    }

    // The depths of the nearest neighbours of the point at this position (at most spike_neighbours, within
    // the largest gap; of equally near ones the shallower), in no order. runs are its 3 x 3 buckets.
    void nearest_depths(std::size_t position, std::span<const Run> runs, Scratch& scratch) const {
        const double near = std::min(side_, largest_gap_);
        scratch.own_run_near = false;
        std::size_t count = gather(position, runs, near, scratch);
        // Wider squares only until enough witnesses are found: along a densely logged track most points near
        // are the point's own run, and each wider square is gathered anew.
        for (std::uint64_t reach = 2; count < spike_least_witnesses && near < largest_gap_; ++reach) {
            // Every point outside the square of this reach lies at least reach sides away.
            const bool whole = static_cast<double>(reach) * side_ >= largest_gap_ || reach > widest_reach_;
            const double radius = whole ? largest_gap_ : static_cast<double>(reach) * side_;
            count = gather(position, square_around(keys_[position], reach, scratch.runs), radius, scratch);
            if (whole) {
                break;
            }
        }
        auto& candidates = scratch.candidates;
        if (count > spike_neighbours) {
            // Nearest first, then shallowest; spelt out, as pair's own ordering goes through a three-way
            // comparison of doubles that costs several times as much.
            std::nth_element(candidates.begin(), candidates.begin() + spike_neighbours,
                             candidates.begin() + static_cast<std::ptrdiff_t>(count),
                             [](const Candidate& a, const Candidate& b) {
                                 return a.squared_distance < b.squared_distance ||
                                        (a.squared_distance == b.squared_distance && a.depth < b.depth);
                             });
            count = spike_neighbours;
        }
        scratch.depths.clear();
        scratch.raw_depths.clear();
        scratch.squared_distances.clear();
        for (std::size_t slot = 0; slot < count; ++slot) {
            scratch.squared_distances.push_back(candidates[slot].squared_distance);
            scratch.depths.push_back(candidates[slot].depth);
            scratch.raw_depths.push_back(candidates[slot].raw_depth);
        }
    }

private:
    // Gathers the points of the runs, the point itself and the readings of its own run left out (they are no
    // independent witnesses: a dropout's neighbours along the track are the dropout), and puts those within
    // the radius first; gives their count. Without branching on the distance, which no processor can predict
    // here.
    std::size_t gather(std::size_t position, std::span<const Run> runs, double radius,
                       Scratch& scratch) const {
        std::size_t most = 0;
        for (const Run& run : runs) {
            most += run.end - run.begin;
        }
        auto& candidates = scratch.candidates;
        if (candidates.size() < most) {
            candidates.resize(most);
        }
        const double x = x_[position];
        const double y = y_[position];
        const double squared_radius = radius * radius;
        std::size_t count = 0;
        for (const Run& run : runs) {
            for (std::size_t other = run.begin; other < run.end; ++other) {
                const double dx = x_[other] - x;
                const double dy = y_[other] - y;
                const double squared = dx * dx + dy * dy;
                candidates[count] = {squared, depth_[other], raw_depth_[other]};
                const bool near = (squared <= squared_radius) & (other != position);
                const bool own = own_run(position, other, squared);
                count += near & !own;
                scratch.own_run_near |= near & own;
            }
        }
        return count;
    }

    // The runs of the rows of the square of buckets within reach of the bucket with this key, found by
    // bisection (the rare points whose 3 x 3 buckets held too few neighbours).
    std::span<const Run> square_around(std::uint64_t key, std::uint64_t reach, std::vector<Run>& runs) const {
        const std::uint64_t row = key / columns_;
        const std::uint64_t column = key % columns_;
        const std::uint64_t first_column = column > reach ? column - reach : 0;
        const std::uint64_t last_column = std::min(column + reach, columns_ - 1);
        runs.clear();
        for (std::uint64_t other = row > reach ? row - reach : 0; other <= std::min(row + reach, rows_ - 1);
             ++other) {
            const auto begin = std::lower_bound(keys_.begin(), keys_.end(), key_of(first_column, other));
            const auto end = std::upper_bound(begin, keys_.end(), key_of(last_column, other));
            runs.push_back({static_cast<std::size_t>(begin - keys_.begin()),
                            static_cast<std::size_t>(end - keys_.begin())});
        }
        return runs;
    }

    // |along apart| <= detour * distance + slack on one track, without a square root or a branch: this runs
    // for every candidate.
    bool own_run(std::size_t position, std::size_t other, double squared_distance) const {
        const double beyond_slack =
            (std::abs(along_[position] - along_[other]) - own_run_slack_m) / own_run_detour;
        return (track_[position] == track_[other]) &
               ((beyond_slack <= 0.0) | (beyond_slack * beyond_slack <= squared_distance));
    }

    std::uint64_t column_of(double x) const {
        return static_cast<std::uint64_t>((x - origin_x_) / side_) + 1;
    }
    std::uint64_t row_of(double y) const { return static_cast<std::uint64_t>((y - origin_y_) / side_) + 1; }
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

    double side_;
    double largest_gap_;
    double origin_x_ = 0.0;
    double origin_y_ = 0.0;
    std::uint64_t columns_ = 0;
    std::uint64_t rows_ = 0;
    std::uint64_t widest_reach_ = 0;
    // In bucket order.
    std::vector<std::uint64_t> keys_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> depth_;
    std::vector<double> raw_depth_;
    std::vector<std::uint32_t> track_; // each point's own index when the cloud has no tracks
    std::vector<double> along_;
    std::vector<std::uint32_t> indices_;
};

// The median of a handful of values: sorting them is the quickest way to it.
double median_of_few(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    const std::size_t count = values.size();
    return count % 2 == 1 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2.0;
}

// Farther from the median depth of the neighbours than half of it, and than the bottom could slope away
// over the neighbours' median distance. Depths are compared as corrected, whatever their sign; the allowance
// is half the sounder's own reading there, which is always positive.
bool is_spike(double depth, NeighbourBuckets::Scratch& neighbours) {
    const double median = median_of_few(neighbours.depths);
    const double allowance = median_of_few(neighbours.raw_depths) / 2.0;
    const double off = std::abs(depth - median);
    // The distances matter only to the few points off by more than the allowance.
    return off > allowance &&
           off > allowance + spike_slope_allowance * std::sqrt(median_of_few(neighbours.squared_distances));
}

} // namespace

namespace {

template <typename Value> void keep_flagged(std::vector<Value>& values, const std::vector<char>& flags) {
    if (values.empty()) {
        return;
    }
    std::size_t kept = 0;
    for (std::size_t index = 0; index < flags.size(); ++index) {
        if (flags[index]) {
            values[kept++] = values[index];
        }
    }
    values.resize(kept);
}

} // namespace

void SoundingCloud::keep(const std::vector<char>& flags) {
    keep_flagged(x, flags);
    keep_flagged(y, flags);
    keep_flagged(depth, flags);
    keep_flagged(track, flags);
    keep_flagged(raw_depth, flags);
    keep_flagged(time, flags);
    keep_flagged(along, flags);
}

void SoundingCloud::reserve(std::size_t count) {
    x.reserve(count);
    y.reserve(count);
    depth.reserve(count);
}

void SoundingCloud::push_back_from(const SoundingCloud& other, std::size_t index) {
    x.push_back(other.x[index]);
    y.push_back(other.y[index]);
    depth.push_back(other.depth[index]);
    if (other.has_tracks()) {
        track.push_back(other.track[index]);
        raw_depth.push_back(other.raw_depth[index]);
        time.push_back(other.time[index]);
        if (!other.along.empty()) {
            along.push_back(other.along[index]);
        }
    }
}

SoundingCloud SoundingCloud::subset(std::span<const std::uint32_t> indices) const {
    SoundingCloud part;
    part.reserve(indices.size());
    for (std::uint32_t index : indices) {
        part.push_back_from(*this, index);
    }
    return part;
}

namespace {

// The order of a file's points along its track: by time where every usable point has one, else as written.
std::vector<std::uint32_t> track_order(const SoundingCloud& cloud, std::size_t first, std::size_t end) {
    std::vector<std::uint32_t> order(end - first);
    for (std::size_t index = first; index < end; ++index) {
        order[index - first] = static_cast<std::uint32_t>(index);
    }
    const bool timed = std::all_of(cloud.time.begin() + static_cast<std::ptrdiff_t>(first),
                                   cloud.time.begin() + static_cast<std::ptrdiff_t>(end),
                                   [](double time) { return !std::isnan(time); });
    if (timed) {
        std::stable_sort(order.begin(), order.end(), [&cloud](std::uint32_t a, std::uint32_t b) {
            return cloud.time[a] < cloud.time[b];
        });
    }
    return order;
}

} // namespace

SoundingCloud collect_soundings(std::span<const SoundingFile> files, const BottomSettings& settings,
                                std::size_t& dropped) {
    SoundingCloud cloud;
    dropped = 0;
    for (std::size_t file_index = 0; file_index < files.size(); ++file_index) {
        const SoundingFile& file = files[file_index];
        const double correction = settings.transducer_offset_m + level_correction(settings, file.source_file);
        const std::size_t first = cloud.size();
        for (const PointRecord& point : file.points) {
            if (!point.depth || std::isnan(*point.depth)) {
                continue;
            }
            const double depth = *point.depth;
            if (!is_position(point.lon, point.lat) || !std::isfinite(depth) || depth <= shallowest_depth_m ||
                depth > deepest_depth_m) {
                ++dropped;
                continue;
            }
            cloud.x.push_back(point.lon);
            cloud.y.push_back(point.lat);
            cloud.depth.push_back(depth + correction);
            cloud.track.push_back(static_cast<std::uint32_t>(file_index));
            cloud.raw_depth.push_back(depth);
            cloud.time.push_back(point.fix_time && std::isfinite(*point.fix_time)
                                     ? *point.fix_time
                                     : std::numeric_limits<double>::quiet_NaN());
        }
        const std::vector<std::uint32_t> order = track_order(cloud, first, cloud.size());
        if (!std::is_sorted(order.begin(), order.end())) {
            const SoundingCloud in_order = cloud.subset(order);
            for (std::size_t slot = 0; slot < order.size(); ++slot) {
                cloud.x[first + slot] = in_order.x[slot];
                cloud.y[first + slot] = in_order.y[slot];
                cloud.depth[first + slot] = in_order.depth[slot];
                cloud.raw_depth[first + slot] = in_order.raw_depth[slot];
                cloud.time[first + slot] = in_order.time[slot];
            }
        }
    }
    return cloud;
}

namespace {

// Judges the points of the buckets from position `first` up to `last` (both at the start of a bucket); false
// when cancelled. Writes only the flags of its own points, so that parts may be judged on several threads.
bool judge_part(const NeighbourBuckets& buckets, std::size_t first, std::size_t last, bool drop_lone,
                const std::atomic<bool>* cancel, std::vector<char>& kept, JudgedDepths& judged) {
    NeighbourBuckets::Scratch scratch;
    std::array<std::size_t, 3> cursors{};
    for (std::size_t bucket = first; bucket < last;) {
        const auto runs = buckets.around(buckets.key(bucket), cursors);
        std::size_t position = bucket;
        for (; position < last && buckets.key(position) == buckets.key(bucket); ++position) {
            if ((position + 1) % cancel_check_every == 0 && is_cancelled(cancel)) {
                return false;
            }
            buckets.nearest_depths(position, runs, scratch);
            if (scratch.depths.empty() && !scratch.own_run_near) {
                if (drop_lone) {
                    kept[buckets.index(position)] = 0;
                    ++judged.lone;
                }
            } else if (scratch.depths.size() >= spike_least_witnesses &&
                       is_spike(buckets.depth(position), scratch)) {
                kept[buckets.index(position)] = 0;
                ++judged.spikes;
            }
        }
        bucket = position;
    }
    return true;
}

// The start of the bucket at or after `position`.
std::size_t bucket_start_from(const NeighbourBuckets& buckets, std::size_t position) {
    while (position > 0 && position < buckets.size() && buckets.key(position) == buckets.key(position - 1)) {
        ++position;
    }
    return std::min(position, buckets.size());
}

} // namespace

std::optional<JudgedDepths> drop_spikes(SoundingCloud& cloud, double largest_gap_m, bool drop_lone,
                                        const std::atomic<bool>* cancel) {
    JudgedDepths judged;
    if (cloud.size() == 0) {
        return judged;
    }
    const NeighbourBuckets buckets(cloud, largest_gap_m);
    // std::vector<char>, not <bool>: the parts write their own points' flags at once.
    std::vector<char> kept(cloud.size(), 1);
    // Each point is judged on its own: the buckets are split among the machine's cores.
    const std::size_t parts =
        cloud.size() < least_points_per_thread
            ? 1
            : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, most_threads);
    std::vector<std::size_t> bounds;
    for (std::size_t part = 0; part <= parts; ++part) {
        bounds.push_back(bucket_start_from(buckets, buckets.size() * part / parts));
    }
    std::vector<JudgedDepths> part_judged(parts);
    std::vector<char> finished(parts, 0);
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 1; part < parts; ++part) {
            threads.emplace_back([&, part] {
                finished[part] = judge_part(buckets, bounds[part], bounds[part + 1], drop_lone, cancel, kept,
                                            part_judged[part]);
            });
        }
        finished[0] = judge_part(buckets, bounds[0], bounds[1], drop_lone, cancel, kept, part_judged[0]);
    }
    for (std::size_t part = 0; part < parts; ++part) {
        if (!finished[part]) {
            return std::nullopt;
        }
        judged.spikes += part_judged[part].spikes;
        judged.lone += part_judged[part].lone;
    }
    if (judged.spikes + judged.lone > 0) {
        cloud.keep(kept);
    }
    return judged;
}

} // namespace orvenil
