#include "contours/crossover_levels.h"

#include "contours/level_adjustment.h"
#include "contours/track_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace orvenil {

namespace {

// A track is looked at every this many metres at least, so that none of it passes another within
// crossing_distance_m unseen.
constexpr double look_spacing_m = crossing_distance_m;
// A stretch goes on over one place that missed the other track (a fix a little off): two places apart.
constexpr std::uint64_t stretch_step = 2;

double median(std::vector<double>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) {
        return *middle;
    }
    return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

// A place along one track: a sounding or a point interpolated between two.
struct TrackPlace {
    double x;
    double y;
    double depth;
    double along_m;         // the distance travelled along the track
    std::uint64_t sequence; // consecutive places differ by one, places across a gap in the log by more
};

// Calls look(place) at every sounding of the track and between soundings, at most look_spacing_m apart.
template <typename Look> void walk_track(const FileTrack& track, Look look) {
    double along = 0.0;
    std::uint64_t sequence = 0;
    for (std::size_t index = 0; index < track.depth.size(); ++index) {
        look(TrackPlace{track.x[index], track.y[index], track.depth[index], along, sequence++});
        if (index + 1 == track.depth.size()) {
            break;
        }
        const double dx = track.x[index + 1] - track.x[index];
        const double dy = track.y[index + 1] - track.y[index];
        const double step = std::hypot(dx, dy);
        if (step > longest_interpolated_step_m) {
            along += step;
            sequence += stretch_step;
            continue;
        }
        const auto looks = static_cast<std::size_t>(std::ceil(step / look_spacing_m));
        const double depth_change = track.depth[index + 1] - track.depth[index];
        for (std::size_t look_index = 1; look_index < looks; ++look_index) {
            const double share = static_cast<double>(look_index) / static_cast<double>(looks);
            look(TrackPlace{track.x[index] + share * dx, track.y[index] + share * dy,
                            track.depth[index] + share * depth_change, along + share * step, sequence++});
        }
        along += step;
    }
}

// The crossings of one track with the tracks of later files, as the median difference of each.
class CrossingStretches {
public:
    explicit CrossingStretches(std::size_t file_count) : open_(file_count), crossings_(file_count) {}

    // The other file's track is within reach at this place, deeper by difference.
    void add(std::size_t other_file, const TrackPlace& place, double difference) {
        Stretch& stretch = open_[other_file];
        const bool goes_on = !stretch.differences.empty() &&
                             place.sequence <= stretch.last_sequence + stretch_step &&
                             place.along_m - stretch.start_along_m < longest_crossing_m;
        if (!goes_on) {
            close(other_file);
            stretch.start_along_m = place.along_m;
        }
        stretch.differences.push_back(difference);
        stretch.last_sequence = place.sequence;
    }

    // Ends every stretch; gives the crossings of each later file (empty for a file never met) and starts
    // over.
    std::vector<std::vector<double>> take_crossings() {
        for (std::size_t file = 0; file < open_.size(); ++file) {
            close(file);
        }
        std::vector<std::vector<double>> taken(open_.size());
        std::swap(taken, crossings_);
        return taken;
    }

private:
    struct Stretch {
        std::vector<double> differences;
        std::uint64_t last_sequence = 0;
        double start_along_m = 0.0;
    };

    void close(std::size_t file) {
        Stretch& stretch = open_[file];
        if (stretch.differences.empty()) {
            return;
        }
        crossings_[file].push_back(median(stretch.differences));
        stretch.differences.clear();
    }

    std::vector<Stretch> open_;
    std::vector<std::vector<double>> crossings_;
};

// Every pair of files whose tracks meet: the median over its crossings and their number.
std::vector<LevelDisagreement> pairs_that_meet(std::span<const FileTrack> tracks) {
    const TrackPieces pieces(tracks);
    CrossingStretches stretches(tracks.size());
    std::vector<NearestPiece> found;
    std::vector<LevelDisagreement> pairs;
    for (std::size_t file = 0; file + 1 < tracks.size(); ++file) {
        walk_track(tracks[file], [&](const TrackPlace& place) {
            pieces.nearest_of_later_files(place.x, place.y, file, found);
            for (const NearestPiece& nearest : found) {
                stretches.add(nearest.file, place, nearest.depth - place.depth);
            }
        });
        std::vector<std::vector<double>> crossings = stretches.take_crossings();
        for (std::size_t other = file + 1; other < tracks.size(); ++other) {
            if (!crossings[other].empty()) {
                pairs.push_back({file, other, median(crossings[other]), crossings[other].size()});
            }
        }
    }
    return pairs;
}

std::vector<LevelEstimate> estimates_of(std::size_t file_count, std::span<const LevelDisagreement> pairs,
                                        std::span<const std::size_t> anchored_files) {
    std::vector<PairDifference> differences;
    std::vector<LevelEstimate> estimates(file_count);
    for (const LevelDisagreement& pair : pairs) {
        differences.push_back(
            {pair.first_file, pair.second_file, pair.difference_m, static_cast<double>(pair.crossings)});
        estimates[pair.first_file].crossings += pair.crossings;
        estimates[pair.second_file].crossings += pair.crossings;
    }
    const std::vector<double> corrections = adjust_levels(file_count, differences, anchored_files);
    for (std::size_t file = 0; file < file_count; ++file) {
        estimates[file].correction_m = corrections[file];
    }
    return estimates;
}

std::vector<LevelDisagreement> disagreements_among(std::vector<LevelDisagreement> pairs) {
    std::erase_if(pairs, [](const LevelDisagreement& pair) {
        return std::abs(pair.difference_m) <= level_disagreement_m ||
               pair.crossings < least_crossings_to_warn;
    });
    std::stable_sort(pairs.begin(), pairs.end(), [](const LevelDisagreement& a, const LevelDisagreement& b) {
        return std::abs(a.difference_m) > std::abs(b.difference_m);
    });
    return pairs;
}

} // namespace

CrossoverLevels estimate_levels(std::span<const FileTrack> tracks) {
    return estimate_levels(tracks, {});
}

CrossoverLevels estimate_levels(std::span<const FileTrack> tracks,
                                std::span<const std::size_t> anchored_files) {
    std::vector<LevelDisagreement> pairs = pairs_that_meet(tracks);
    CrossoverLevels levels;
    levels.files = estimates_of(tracks.size(), pairs, anchored_files);
    levels.disagreements = disagreements_among(std::move(pairs));
    return levels;
}

} // namespace orvenil
