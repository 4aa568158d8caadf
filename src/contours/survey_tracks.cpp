#include "contours/survey_tracks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace orvenil {

namespace {

// Readings of one run lie along the track at most this many times their straight distance apart, plus the
// slack of a fix's jitter.
constexpr double same_run_detour = 2.0;
constexpr double same_run_slack_m = 2.0;
// A dropout lasts a few seconds at most: the track is judged over this long before and after each reading, or
// over this many readings where the file has no times.
constexpr double dropout_window_seconds = 8.0;
constexpr std::size_t dropout_window_fixes = 16;
// Each side's depth is the median of at most this many of its readings, evenly spaced.
constexpr std::size_t dropout_side_samples = 15;
constexpr std::size_t dropout_least_side = 3;
// Metres of depth the bottom may turn away from the line between the two sides per metre along the track.
// Readings deeper than both sides are held to a small one: a point beyond both sides is off any slope.
constexpr double dropout_share = 0.5; // of the side's reading, either way
constexpr double dropout_deeper_curve = 0.005;
constexpr double dropout_shallower_slope = 0.1;
constexpr double dropout_least_difference_m = 0.05;
// Neither side reaches farther along the track than this: a gap in the log is no part of the track's depth.
constexpr double dropout_window_m = 60.0;

struct FixKey {
    std::uint64_t bits[4];
    bool operator==(const FixKey& other) const { return std::memcmp(bits, other.bits, sizeof bits) == 0; }
};

struct FixKeyHash {
    std::size_t operator()(const FixKey& key) const {
        std::uint64_t hash = 0x9e37'79b9'7f4a'7c15ULL;
        for (std::uint64_t part : key.bits) {
            hash = (hash ^ part) * 0xbf58'476d'1ce4'e5b9ULL;
            hash ^= hash >> 31;
        }
        return static_cast<std::size_t>(hash);
    }
};

std::uint64_t bits_of(double value) {
    // All NaNs alike, and -0 as 0.
    if (std::isnan(value)) {
        return 0x7ff8'0000'0000'0000ULL;
    }
    return std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value);
}

FixKey key_of(const SoundingCloud& cloud, std::size_t index) {
    return {{bits_of(cloud.x[index]), bits_of(cloud.y[index]), bits_of(cloud.raw_depth[index]),
             bits_of(cloud.time[index])}};
}

double median_in_place(std::vector<double>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The index one past the last point of the track that starts at `first`.
std::size_t track_end(const SoundingCloud& cloud, std::size_t first) {
    std::size_t end = first + 1;
    while (end < cloud.size() && cloud.track[end] == cloud.track[first]) {
        ++end;
    }
    return end;
}

bool timed_track(const SoundingCloud& cloud, std::size_t first, std::size_t end) {
    return std::none_of(cloud.time.begin() + static_cast<std::ptrdiff_t>(first),
                        cloud.time.begin() + static_cast<std::ptrdiff_t>(end),
                        [](double time) { return std::isnan(time); });
}

// The end of the run of fixes from `first` that stay within stay_radius_m of their running mean.
std::size_t stay_end(const SoundingCloud& cloud, std::size_t first, std::size_t end) {
    double sum_x = cloud.x[first];
    double sum_y = cloud.y[first];
    std::size_t next = first + 1;
    for (; next < end; ++next) {
        const double count = static_cast<double>(next - first);
        const double dx = cloud.x[next] - sum_x / count;
        const double dy = cloud.y[next] - sum_y / count;
        if (dx * dx + dy * dy > stay_radius_m * stay_radius_m) {
            break;
        }
        sum_x += cloud.x[next];
        sum_y += cloud.y[next];
    }
    return next;
}

// Long enough to be a stay: by its times, or, whatever they say, by so many fixes that no sounder takes them
// in less than a stay's time (a log whose times do not advance would otherwise keep thousands at one place).
bool long_enough(const SoundingCloud& cloud, std::size_t first, std::size_t end, bool timed) {
    const std::size_t fixes = end - first;
    return timed ? cloud.time[end - 1] - cloud.time[first] >= stay_least_seconds || fixes >= stay_most_fixes
                 : fixes >= stay_least_fixes;
}

// One sounding for the fixes [first, end): their median position and depths, the first's time.
void append_place(const SoundingCloud& cloud, std::size_t first, std::size_t end, SoundingCloud& places,
                  std::vector<double>& scratch) {
    const auto median_of = [&](const std::vector<double>& values) {
        scratch.assign(values.begin() + static_cast<std::ptrdiff_t>(first),
                       values.begin() + static_cast<std::ptrdiff_t>(end));
        return median_in_place(scratch);
    };
    places.x.push_back(median_of(cloud.x));
    places.y.push_back(median_of(cloud.y));
    places.depth.push_back(median_of(cloud.depth));
    places.raw_depth.push_back(median_of(cloud.raw_depth));
    places.track.push_back(cloud.track[first]);
    places.time.push_back(cloud.time[first]);
}

// The median depth and raw depth of up to dropout_side_samples readings of [first, end), evenly spaced.
struct SideDepth {
    double depth;
    double raw;
    double along; // of the side's middle reading
};

SideDepth side_depth(const SoundingCloud& cloud, std::size_t first, std::size_t end,
                     std::vector<double>& depths, std::vector<double>& raws) {
    const std::size_t count = end - first;
    const std::size_t step = std::max<std::size_t>(1, count / dropout_side_samples);
    depths.clear();
    raws.clear();
    for (std::size_t index = first; index < end; index += step) {
        depths.push_back(cloud.depth[index]);
        raws.push_back(cloud.raw_depth[index]);
    }
    return {median_in_place(depths), median_in_place(raws), cloud.along[first + count / 2]};
}

// The sign of the reading's difference from one side, or 0 when it is within the allowance: half the side's
// reading and what a sounder resolves, and what the bottom could turn away over the distance to the side's
// middle reading. Deeper than both sides is held to a small turn (a double echo, a lost bottom); shallower,
// to the slope the neighbour test allows (a bank the boat turned at is shallower than both sides).
int difference_sign(double depth, double along, const SideDepth& side) {
    const double off = depth - side.depth;
    const double distance = std::abs(along - side.along);
    const double either = dropout_share * side.raw + dropout_least_difference_m;
    const double deeper = either + dropout_deeper_curve * distance;
    const double shallower = either + dropout_shallower_slope * distance;
    return off > deeper ? 1 : (off < -shallower ? -1 : 0);
}

// The files whose fixes may repeat another file's: a file whose fixes all have times can share one only with
// a file whose times overlap its own (a season's trips on different days share none), and a file without
// times only with another such file.
std::vector<char> repeat_candidates(const SoundingCloud& cloud) {
    struct Span {
        double first = std::numeric_limits<double>::infinity();
        double last = -std::numeric_limits<double>::infinity();
        bool timed = true;
        bool present = false;
    };
    std::vector<Span> spans;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        const std::uint32_t track = cloud.track[index];
        if (spans.size() <= track) {
            spans.resize(track + 1);
        }
        Span& span = spans[track];
        span.present = true;
        const double time = cloud.time[index];
        span.timed = span.timed && !std::isnan(time);
        span.first = std::min(span.first, time);
        span.last = std::max(span.last, time);
    }
    std::vector<char> candidates(spans.size(), 0);
    for (std::size_t a = 0; a < spans.size(); ++a) {
        for (std::size_t b = a + 1; b < spans.size(); ++b) {
            const Span& one = spans[a];
            const Span& other = spans[b];
            const bool may_share =
                one.present && other.present &&
                (!one.timed || !other.timed || (one.first <= other.last && other.first <= one.last));
            if (may_share) {
                candidates[a] = 1;
                candidates[b] = 1;
            }
        }
    }
    return candidates;
}

} // namespace

RepeatedFixes drop_repeated_fixes(SoundingCloud& cloud) {
    RepeatedFixes repeated;
    const std::vector<char> candidates = repeat_candidates(cloud);
    std::unordered_map<FixKey, std::uint32_t, FixKeyHash> first_file;
    std::vector<char> kept(cloud.size(), 1);
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        if (!candidates[cloud.track[index]]) {
            continue;
        }
        const auto [found, inserted] = first_file.try_emplace(key_of(cloud, index), cloud.track[index]);
        if (inserted || found->second == cloud.track[index]) {
            continue;
        }
        kept[index] = 0;
        ++repeated.count;
        const std::pair pair{found->second, cloud.track[index]};
        if (std::find(repeated.file_pairs.begin(), repeated.file_pairs.end(), pair) ==
            repeated.file_pairs.end()) {
            repeated.file_pairs.push_back(pair);
        }
    }
    if (repeated.count > 0) {
        cloud.keep(kept);
    }
    return repeated;
}

Stays collapse_stays(SoundingCloud& cloud) {
    Stays stays;
    SoundingCloud result;
    result.reserve(cloud.size());
    std::vector<double> scratch;
    for (std::size_t first = 0; first < cloud.size();) {
        const std::size_t end = track_end(cloud, first);
        const bool timed = timed_track(cloud, first, end);
        for (std::size_t start = first; start < end;) {
            const std::size_t stop = stay_end(cloud, start, end);
            if (stop - start > 1 && long_enough(cloud, start, stop, timed)) {
                append_place(cloud, start, stop, result, scratch);
                stays.fixes += stop - start;
                ++stays.places;
                start = stop;
                continue;
            }
            // Too short to be a stay: the fixes up to a quarter of the way are no stay's start either, as a
            // stay from one of them would have kept them in the circle as long. Keeps the scan linear.
            const std::size_t skip = std::max<std::size_t>(1, (stop - start) / 4);
            for (std::size_t index = start; index < start + skip; ++index) {
                result.push_back_from(cloud, index);
            }
            start += skip;
        }
        first = end;
    }
    if (stays.places > 0) {
        result.along.clear();
        cloud = std::move(result);
    }
    return stays;
}

void measure_along_tracks(SoundingCloud& cloud) {
    cloud.along.assign(cloud.size(), 0.0);
    for (std::size_t index = 1; index < cloud.size(); ++index) {
        if (cloud.track[index] == cloud.track[index - 1]) {
            const double dx = cloud.x[index] - cloud.x[index - 1];
            const double dy = cloud.y[index] - cloud.y[index - 1];
            // Not std::hypot: it guards against overflow that metres never reach, at several times the cost.
            cloud.along[index] = cloud.along[index - 1] + std::sqrt(dx * dx + dy * dy);
        }
    }
}

bool same_run(const SoundingCloud& cloud, std::size_t a, std::size_t b, double distance_m) {
    return cloud.track[a] == cloud.track[b] &&
           std::abs(cloud.along[a] - cloud.along[b]) <= same_run_detour * distance_m + same_run_slack_m;
}

std::size_t drop_track_dropouts(SoundingCloud& cloud) {
    std::vector<char> kept(cloud.size(), 1);
    std::size_t dropped = 0;
    std::vector<double> depths;
    std::vector<double> raws;
    for (std::size_t first = 0; first < cloud.size();) {
        const std::size_t end = track_end(cloud, first);
        const bool timed = timed_track(cloud, first, end);
        std::size_t before = first; // the first reading of the window before the current one
        std::size_t after = first;  // one past the last reading of the window after it
        for (std::size_t index = first; index < end; ++index) {
            if (timed) {
                while (cloud.time[index] - cloud.time[before] > dropout_window_seconds) {
                    ++before;
                }
                while (after < end && cloud.time[after] - cloud.time[index] <= dropout_window_seconds) {
                    ++after;
                }
            } else {
                before = index - std::min(index - first, dropout_window_fixes);
                after = std::min(end, index + dropout_window_fixes + 1);
            }
            while (cloud.along[index] - cloud.along[before] > dropout_window_m) {
                ++before;
            }
            std::size_t near_after = index + 1;
            while (near_after < after && cloud.along[near_after] - cloud.along[index] <= dropout_window_m) {
                ++near_after;
            }
            if (index - before < dropout_least_side || near_after - index - 1 < dropout_least_side) {
                continue;
            }
            const SideDepth earlier = side_depth(cloud, before, index, depths, raws);
            const SideDepth later = side_depth(cloud, index + 1, near_after, depths, raws);
            const double depth = cloud.depth[index];
            const double along = cloud.along[index];
            // Deeper (or shallower) than both sides: a point on a slope lies between them, one beyond a step
            // agrees with one side.
            const int sign = difference_sign(depth, along, earlier);
            if (sign != 0 && sign == difference_sign(depth, along, later)) {
                kept[index] = 0;
                ++dropped;
            }
        }
        first = end;
    }
    if (dropped > 0) {
        cloud.keep(kept);
    }
    return dropped;
}

} // namespace orvenil
