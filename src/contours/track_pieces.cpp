#include "contours/track_pieces.h"

#include "contours/bucket_rows.h"

#include "contours/key_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvenil {

namespace {

// Longer steps are cut into pieces this long at most (a sounder logging every second leaves shorter ones).
constexpr double longest_piece_m = crossing_distance_m;
// A piece within crossing_distance_m of a place has its middle within this of it.
constexpr double piece_reach_m = crossing_distance_m + longest_piece_m / 2.0;
// So a piece near a place has its middle in one of the 3 x 3 cells around the place's own.
constexpr double cell_side_m = piece_reach_m;

double distance(const FileTrack& track, std::size_t first, std::size_t second) {
    const double dx = track.x[second] - track.x[first];
    const double dy = track.y[second] - track.y[first];
    return std::sqrt(dx * dx + dy * dy);
}

// The nearer of a candidate and the match of its file found before, at the back of matches from `first` on.
void keep_nearer(const PlaceMatch& candidate, double distance_squared, std::vector<double>& distances,
                 std::vector<PlaceMatch>& matches, std::size_t first) {
    for (std::size_t slot = first; slot < matches.size(); ++slot) {
        if (matches[slot].file == candidate.file) {
            if (distance_squared < distances[slot - first]) {
                matches[slot] = candidate;
                distances[slot - first] = distance_squared;
            }
            return;
        }
    }
    matches.push_back(candidate);
    distances.push_back(distance_squared);
}

} // namespace

TrackPieces::TrackPieces(std::span<const FileTrack> tracks) {
    measure_grid(tracks);
    std::size_t soundings = 0;
    for (const FileTrack& track : tracks) {
        soundings += track.depth.size();
    }
    pieces_.reserve(soundings + soundings / 4); // a few long steps are cut in more pieces
    // Last file first: the sort keeps that order within a cell, so that a cell's pieces of the files after a
    // place's own come first.
    for (std::size_t file = tracks.size(); file-- > 0;) {
        add_track(tracks[file], static_cast<std::uint32_t>(file));
    }
    sort_pieces();
}

// The grid over every sounding, with a column and a row to spare on each side, so that the cells around any
// cell have keys and key - columns_ - 1 never wraps.
void TrackPieces::measure_grid(std::span<const FileTrack> tracks) {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = min_x;
    double max_x = -min_x;
    double max_y = -min_x;
    for (const FileTrack& track : tracks) {
        for (std::size_t index = 0; index < track.x.size(); ++index) {
            min_x = std::min(min_x, track.x[index]);
            max_x = std::max(max_x, track.x[index]);
            min_y = std::min(min_y, track.y[index]);
            max_y = std::max(max_y, track.y[index]);
        }
    }
    if (min_x > max_x) {
        return;
    }
    origin_x_ = min_x;
    origin_y_ = min_y;
    columns_ = static_cast<std::uint64_t>((max_x - min_x) / cell_side_m) + 3;
    rows_ = static_cast<std::uint64_t>((max_y - min_y) / cell_side_m) + 3;
}

std::uint64_t TrackPieces::key_of(double x, double y) const {
    const auto cell = [](double offset, std::uint64_t cells) {
        const double clamped = std::clamp(offset / cell_side_m, 0.0, static_cast<double>(cells - 3));
        return static_cast<std::uint64_t>(clamped) + 1;
    };
    return cell(y - origin_y_, rows_) * columns_ + cell(x - origin_x_, columns_);
}

void TrackPieces::add_track(const FileTrack& track, std::uint32_t file) {
    const std::size_t count = track.depth.size();
    bool joined_to_previous = false;
    for (std::size_t index = 0; index < count; ++index) {
        const bool joined_to_next =
            index + 1 < count && distance(track, index, index + 1) <= longest_interpolated_step_m;
        if (joined_to_next) {
            add_step(track, index, file);
        } else if (!joined_to_previous) {
            pieces_.push_back({static_cast<float>(track.x[index] - origin_x_),
                               static_cast<float>(track.y[index] - origin_y_), 0.0f, 0.0f,
                               static_cast<float>(track.depth[index]), 0.0f, file});
        }
        joined_to_previous = joined_to_next;
    }
}

// The step from sounding index to the next, in pieces of at most longest_piece_m.
void TrackPieces::add_step(const FileTrack& track, std::size_t index, std::uint32_t file) {
    const double dx = track.x[index + 1] - track.x[index];
    const double dy = track.y[index + 1] - track.y[index];
    const double depth_change = track.depth[index + 1] - track.depth[index];
    const double cuts = std::max(1.0, std::ceil(distance(track, index, index + 1) / longest_piece_m));
    for (double cut = 0.0; cut < cuts; cut += 1.0) {
        const double middle = (cut + 0.5) / cuts;
        pieces_.push_back({static_cast<float>(track.x[index] + middle * dx - origin_x_),
                           static_cast<float>(track.y[index] + middle * dy - origin_y_),
                           static_cast<float>(dx / cuts / 2.0), static_cast<float>(dy / cuts / 2.0),
                           static_cast<float>(track.depth[index] + middle * depth_change),
                           static_cast<float>(depth_change / cuts / 2.0), file});
    }
}

void TrackPieces::sort_pieces() {
    std::vector<std::uint64_t> keys(pieces_.size());
    for (std::size_t index = 0; index < pieces_.size(); ++index) {
        keys[index] = key_of(origin_x_ + pieces_[index].middle_x, origin_y_ + pieces_[index].middle_y);
    }
    std::vector<Piece> sorted;
    sorted.reserve(pieces_.size());
    keys_.reserve(pieces_.size());
    for (std::uint32_t index : stable_key_order(keys)) {
        sorted.push_back(pieces_[index]);
        keys_.push_back(keys[index]);
    }
    pieces_ = std::move(sorted);
    cell_ends_.resize(keys_.size());
    for (std::size_t position = keys_.size(); position-- > 0;) {
        const bool last_of_cell = position + 1 == keys_.size() || keys_[position + 1] != keys_[position];
        cell_ends_[position] =
            last_of_cell ? static_cast<std::uint32_t>(position + 1) : cell_ends_[position + 1];
    }
}

// The pieces of the 3 x 3 cells around the cell with this key, as three runs (a row of three cells is one
// run of consecutive pieces). The keys must come in increasing order, from one set of cursors: the runs then
// only move forward.
std::array<TrackPieces::Run, 3> TrackPieces::around(std::uint64_t key,
                                                    std::array<std::size_t, 3>& cursors) const {
    return rows_around(keys_, columns_, key, cursors);
}

// distances: of the place's matches so far, kept by the caller to spare allocations.
void TrackPieces::match_place(const LookPlace& place, std::uint32_t index, const std::array<Run, 3>& runs,
                              std::vector<PlaceMatch>& matches, std::vector<double>& distances) const {
    // In floats, as the pieces are: millimetres at most, next to a reach of metres.
    constexpr float reach_squared = static_cast<float>(crossing_distance_m * crossing_distance_m);
    constexpr float piece_reach_squared = static_cast<float>(piece_reach_m * piece_reach_m);
    distances.clear();
    const std::size_t first = matches.size();
    const auto x = static_cast<float>(place.x - origin_x_);
    const auto y = static_cast<float>(place.y - origin_y_);
    for (const Run& run : runs) {
        for (std::size_t position = run.begin; position < run.end; ++position) {
            const Piece& piece = pieces_[position];
            if (piece.file <= place.file) {
                position = cell_ends_[position] - 1; // the rest of the cell is the place's file or earlier
                continue;
            }
            const float to_x = x - piece.middle_x;
            const float to_y = y - piece.middle_y;
            if (to_x * to_x + to_y * to_y > piece_reach_squared) {
                continue;
            }
            const float half_squared = piece.half_dx * piece.half_dx + piece.half_dy * piece.half_dy;
            const float along =
                half_squared > 0.0f
                    ? std::clamp((to_x * piece.half_dx + to_y * piece.half_dy) / half_squared, -1.0f, 1.0f)
                    : 0.0f;
            const float off_x = to_x - along * piece.half_dx;
            const float off_y = to_y - along * piece.half_dy;
            const float distance_squared = off_x * off_x + off_y * off_y;
            if (distance_squared <= reach_squared) {
                keep_nearer({index, piece.file, piece.middle_depth + along * piece.half_depth_change},
                            distance_squared, distances, matches, first);
            }
        }
    }
}

std::vector<PlaceMatch> TrackPieces::matches(std::span<const LookPlace> places) const {
    std::vector<PlaceMatch> matches;
    if (pieces_.empty()) {
        return matches;
    }
    std::vector<std::uint64_t> keys(places.size());
    for (std::size_t index = 0; index < places.size(); ++index) {
        keys[index] = key_of(places[index].x, places[index].y);
    }
    std::vector<double> distances;
    std::array<std::size_t, 3> cursors{};
    std::array<Run, 3> runs{};
    std::uint64_t runs_key = std::numeric_limits<std::uint64_t>::max();
    for (std::uint32_t index : stable_key_order(keys)) {
        if (keys[index] != runs_key) {
            runs_key = keys[index];
            runs = around(runs_key, cursors);
        }
        match_place(places[index], index, runs, matches, distances);
    }
    return matches;
}

} // namespace orvenil
