#include "contours/crossover_levels.h"

#include "contours/key_order.h"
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

// A track is looked at every this many metres along it, wherever its soundings lie. Another track that
// crosses it stays within crossing_distance_m of it for at least twice that distance, so a look sees it.
constexpr double look_spacing_m = 1.5 * crossing_distance_m;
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

// Calls look(place) every look_spacing_m along the track, from the first sounding of each run of it (a gap in
// the log ends a run), interpolating between soundings, and at the run's last sounding.
template <typename Look> void walk_track(const FileTrack& track, Look look) {
    double along = 0.0;
    double next_look = 0.0;
    double last_look = -1.0;
    std::uint64_t sequence = 0;
    const auto look_at = [&](double x, double y, double depth, double at) {
        look(TrackPlace{x, y, depth, at, sequence++});
        last_look = at;
    };
    bool run_starts = true;
    for (std::size_t index = 0; index < track.depth.size(); ++index) {
        if (run_starts) {
            look_at(track.x[index], track.y[index], track.depth[index], along);
            next_look = along + look_spacing_m;
            run_starts = false;
        }
        const double dx = index + 1 < track.depth.size() ? track.x[index + 1] - track.x[index] : 0.0;
        const double dy = index + 1 < track.depth.size() ? track.y[index + 1] - track.y[index] : 0.0;
        const double step = std::sqrt(dx * dx + dy * dy);
        if (index + 1 == track.depth.size() || step > longest_interpolated_step_m) {
            if (last_look < along) {
                look_at(track.x[index], track.y[index], track.depth[index], along);
            }
            along += step;
            sequence += stretch_step;
            run_starts = true;
            continue;
        }
        const double depth_change = track.depth[index + 1] - track.depth[index];
        for (; next_look <= along + step; next_look += look_spacing_m) {
            const double share = (next_look - along) / step;
            look_at(track.x[index] + share * dx, track.y[index] + share * dy,
                    track.depth[index] + share * depth_change, next_look);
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

// The places every track but the last is looked at from (the last has no later file to meet), in track
// order, file after file.
struct LookedPlaces {
    std::vector<LookPlace> places;
    std::vector<TrackPlace> along_tracks;
    std::vector<std::size_t> file_ends; // the places of file f end at file_ends[f]
};

LookedPlaces places_to_look_from(std::span<const FileTrack> tracks) {
    LookedPlaces looked;
    std::size_t soundings = 0;
    for (const FileTrack& track : tracks) {
        soundings += track.depth.size();
    }
    // Soundings a second apart lie closer than the looks: about one look a sounding at most, mostly fewer.
    looked.places.reserve(soundings);
    looked.along_tracks.reserve(soundings);
    for (std::size_t file = 0; file + 1 < tracks.size(); ++file) {
        walk_track(tracks[file], [&](const TrackPlace& place) {
            looked.places.push_back({place.x, place.y, static_cast<std::uint32_t>(file)});
            looked.along_tracks.push_back(place);
        });
        looked.file_ends.push_back(looked.places.size());
    }
    return looked;
}

// The matches in the order of their places, so in track order.
std::vector<PlaceMatch> in_place_order(const std::vector<PlaceMatch>& matches) {
    std::vector<std::uint64_t> places(matches.size());
    for (std::size_t index = 0; index < matches.size(); ++index) {
        places[index] = matches[index].place;
    }
    std::vector<PlaceMatch> ordered;
    ordered.reserve(matches.size());
    for (std::uint32_t index : stable_key_order(places)) {
        ordered.push_back(matches[index]);
    }
    return ordered;
}

// Every pair of files whose tracks meet: the median over its crossings and their number.
std::vector<LevelDisagreement> pairs_that_meet(std::span<const FileTrack> tracks) {
    const LookedPlaces looked = places_to_look_from(tracks);
    const std::vector<PlaceMatch> matches = in_place_order(TrackPieces(tracks).matches(looked.places));
    CrossingStretches stretches(tracks.size());
    std::vector<LevelDisagreement> pairs;
    std::size_t next_match = 0;
    for (std::size_t file = 0; file < looked.file_ends.size(); ++file) {
        for (; next_match < matches.size() && matches[next_match].place < looked.file_ends[file];
             ++next_match) {
            const PlaceMatch& match = matches[next_match];
            const TrackPlace& place = looked.along_tracks[match.place];
            stretches.add(match.file, place, match.depth - place.depth);
        }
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
    levels.disagreements = disagreements_among(pairs);
    levels.pairs = std::move(pairs);
    return levels;
}

} // namespace orvenil
