#include "contours/track_thinning.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orvenil {

namespace {

constexpr double stride_growth = 1.15;
constexpr double longest_step_m = 100.0;

bool starts_stretch(const SoundingCloud& cloud, std::size_t index, double stretch_start, double stride) {
    return index == 0 || cloud.track[index] != cloud.track[index - 1] ||
           cloud.along[index] - stretch_start >= stride;
}

std::size_t place_count(const SoundingCloud& cloud, double stride) {
    std::size_t count = 0;
    double stretch_start = 0.0;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        if (starts_stretch(cloud, index, stretch_start, stride)) {
            ++count;
            stretch_start = cloud.along[index];
        }
    }
    return count;
}

// The length of track sounded: a step longer than longest_step_m is a gap in the log (the boat crossing to
// the next line with the sounder paused, another day's trip in the same file), not track.
double total_length(const SoundingCloud& cloud) {
    double length = 0.0;
    for (std::size_t index = 1; index < cloud.size(); ++index) {
        const double step = cloud.along[index] - cloud.along[index - 1];
        if (cloud.track[index] == cloud.track[index - 1] && step <= longest_step_m) {
            length += step;
        }
    }
    return length;
}

// The longest distance along one track.
double longest_track(const SoundingCloud& cloud) {
    double longest = 0.0;
    double start = 0.0;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        if (index == 0 || cloud.track[index] != cloud.track[index - 1]) {
            start = cloud.along[index];
        }
        longest = std::max(longest, cloud.along[index] - start);
    }
    return longest;
}

// The least stride from least_stride_m that leaves at most max_places: first the one the tracks' length
// suggests, then a little more until it fits.
double fitting_stride(const SoundingCloud& cloud, double least_stride_m, double largest_stride_m,
                      std::size_t max_places) {
    // Beyond the longest track every track is one place already: more files than places allowed stop there.
    const double longest = longest_track(cloud);
    double stride = std::max(least_stride_m, total_length(cloud) / static_cast<double>(max_places));
    while (stride < largest_stride_m && stride <= longest && place_count(cloud, stride) > max_places) {
        stride *= stride_growth;
    }
    return std::min(stride, std::max(largest_stride_m, least_stride_m));
}

void close_place(SoundingCloud& places, std::size_t members) {
    const double count = static_cast<double>(members);
    places.x.back() /= count;
    places.y.back() /= count;
    places.depth.back() /= count;
    places.raw_depth.back() /= count;
    places.along.back() /= count;
}

// Folds each place into the first place met in its square of side square_m (mean position and depth): two
// passes over the same water would otherwise give the triangulation places a hair apart at other depths.
void fold_close_places(SoundingCloud& places, double square_m) {
    std::unordered_map<std::uint64_t, std::uint32_t> first_in_square;
    std::vector<std::uint32_t> members(places.size(), 1);
    std::vector<char> kept(places.size(), 1);
    const auto cell = [square_m](double value) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(value / square_m)) +
                                          (1LL << 31));
    };
    for (std::size_t index = 0; index < places.size(); ++index) {
        const std::uint64_t key = (cell(places.x[index]) << 32) ^ cell(places.y[index]);
        const auto [found, inserted] = first_in_square.try_emplace(key, static_cast<std::uint32_t>(index));
        if (inserted) {
            continue;
        }
        const std::uint32_t first = found->second;
        const double weight = static_cast<double>(members[first]);
        const auto fold = [&](std::vector<double>& values) {
            values[first] = (values[first] * weight + values[index]) / (weight + 1.0);
        };
        fold(places.x);
        fold(places.y);
        fold(places.depth);
        fold(places.raw_depth);
        ++members[first];
        kept[index] = 0;
    }
    places.keep(kept);
}

} // namespace

ThinnedTracks thin_along_tracks(const SoundingCloud& cloud, double least_stride_m, double largest_stride_m,
                                std::size_t max_places) {
    ThinnedTracks thinned;
    if (cloud.size() == 0) {
        return thinned;
    }
    thinned.stride_m = fitting_stride(cloud, std::max(least_stride_m, 1e-9), largest_stride_m,
                                      std::max<std::size_t>(max_places, 3));
    SoundingCloud& places = thinned.places;
    std::size_t members = 0;
    double stretch_start = 0.0;
    for (std::size_t index = 0; index < cloud.size(); ++index) {
        if (starts_stretch(cloud, index, stretch_start, thinned.stride_m)) {
            if (members > 0) {
                close_place(places, members);
            }
            members = 0;
            stretch_start = cloud.along[index];
            places.x.push_back(0.0);
            places.y.push_back(0.0);
            places.depth.push_back(0.0);
            places.raw_depth.push_back(0.0);
            places.along.push_back(0.0);
            places.track.push_back(cloud.track[index]);
            places.time.push_back(cloud.time[index]);
        }
        ++members;
        places.x.back() += cloud.x[index];
        places.y.back() += cloud.y[index];
        places.depth.back() += cloud.depth[index];
        places.raw_depth.back() += cloud.raw_depth[index];
        places.along.back() += cloud.along[index];
    }
    close_place(places, members);
    fold_close_places(places, std::max(least_stride_m, 1e-6));
    return thinned;
}

} // namespace orvenil
