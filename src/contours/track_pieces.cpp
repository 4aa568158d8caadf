#include "contours/track_pieces.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace orvenil {

namespace {

// Long steps are cut into pieces this long at most, so that a piece near a place has its middle near it too.
constexpr double longest_piece_m = 2.0 * crossing_distance_m;
// A piece within crossing_distance_m of a place has its middle within this of it: in the 3 x 3 cells around
// the place's own.
constexpr double cell_side_m = crossing_distance_m + longest_piece_m / 2.0;
// Twice as many slots as pieces keep the cells that share a slot few.
constexpr std::size_t slots_per_piece = 2;

} // namespace

TrackPieces::TrackPieces(std::span<const FileTrack> tracks) {
    for (std::size_t file = 0; file < tracks.size(); ++file) {
        add_track(tracks[file], static_cast<std::uint32_t>(file));
    }
    hash_pieces();
}

std::int64_t TrackPieces::cell_of(double coordinate) const {
    return static_cast<std::int64_t>(std::floor(coordinate / cell_side_m));
}

std::size_t TrackPieces::slot_of(std::int64_t column, std::int64_t row) const {
    std::uint64_t hash = static_cast<std::uint64_t>(column) * 0x9E3779B97F4A7C15ull ^
                         static_cast<std::uint64_t>(row) * 0xC2B2AE3D27D4EB4Full;
    hash ^= hash >> 29;
    return static_cast<std::size_t>(hash & slot_mask_);
}

void TrackPieces::add_track(const FileTrack& track, std::uint32_t file) {
    const std::size_t count = track.depth.size();
    bool joined_to_previous = false;
    for (std::size_t index = 0; index < count; ++index) {
        const bool joined_to_next = index + 1 < count && std::hypot(track.x[index + 1] - track.x[index],
                                                                    track.y[index + 1] - track.y[index]) <=
                                                             longest_interpolated_step_m;
        if (!joined_to_next) {
            if (!joined_to_previous) {
                pieces_.push_back({track.x[index], track.y[index], 0.0f, 0.0f,
                                   static_cast<float>(track.depth[index]), 0.0f, file});
            }
            joined_to_previous = false;
            continue;
        }
        const double dx = track.x[index + 1] - track.x[index];
        const double dy = track.y[index + 1] - track.y[index];
        const double depth_change = track.depth[index + 1] - track.depth[index];
        const std::size_t cuts = std::max<std::size_t>(
            1, static_cast<std::size_t>(std::ceil(std::hypot(dx, dy) / longest_piece_m)));
        for (std::size_t cut = 0; cut < cuts; ++cut) {
            const double start = static_cast<double>(cut) / static_cast<double>(cuts);
            pieces_.push_back({track.x[index] + start * dx, track.y[index] + start * dy,
                               static_cast<float>(dx / static_cast<double>(cuts)),
                               static_cast<float>(dy / static_cast<double>(cuts)),
                               static_cast<float>(track.depth[index] + start * depth_change),
                               static_cast<float>(depth_change / static_cast<double>(cuts)), file});
        }
        joined_to_previous = true;
    }
}

// A counting sort of the pieces by the slot of their middle's cell.
void TrackPieces::hash_pieces() {
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(slots_per_piece * pieces_.size(), 1));
    slot_mask_ = slots - 1;
    std::vector<std::uint32_t> slot_of_piece(pieces_.size());
    slot_start_.assign(slots + 1, 0);
    for (std::size_t index = 0; index < pieces_.size(); ++index) {
        const Piece& piece = pieces_[index];
        slot_of_piece[index] = static_cast<std::uint32_t>(
            slot_of(cell_of(piece.x + piece.dx / 2.0), cell_of(piece.y + piece.dy / 2.0)));
        ++slot_start_[slot_of_piece[index] + 1];
    }
    for (std::size_t slot = 0; slot < slots; ++slot) {
        slot_start_[slot + 1] += slot_start_[slot];
    }
    std::vector<std::uint32_t> next = slot_start_;
    std::vector<Piece> hashed(pieces_.size());
    for (std::size_t index = 0; index < pieces_.size(); ++index) {
        hashed[next[slot_of_piece[index]]++] = pieces_[index];
    }
    pieces_ = std::move(hashed);
}

void TrackPieces::nearest_of_later_files(double x, double y, std::size_t after_file,
                                         std::vector<NearestPiece>& found) const {
    found.clear();
    const std::int64_t column = cell_of(x);
    const std::int64_t row = cell_of(y);
    constexpr double reach_squared = crossing_distance_m * crossing_distance_m;
    for (std::int64_t row_step = -1; row_step <= 1; ++row_step) {
        for (std::int64_t column_step = -1; column_step <= 1; ++column_step) {
            const std::size_t slot = slot_of(column + column_step, row + row_step);
            for (std::uint32_t index = slot_start_[slot]; index < slot_start_[slot + 1]; ++index) {
                const Piece& piece = pieces_[index];
                if (piece.file <= after_file) {
                    continue;
                }
                const double length_squared = double{piece.dx} * piece.dx + double{piece.dy} * piece.dy;
                const double along =
                    length_squared > 0.0
                        ? std::clamp(((x - piece.x) * piece.dx + (y - piece.y) * piece.dy) / length_squared,
                                     0.0, 1.0)
                        : 0.0;
                const double off_x = piece.x + along * piece.dx - x;
                const double off_y = piece.y + along * piece.dy - y;
                const double distance_squared = off_x * off_x + off_y * off_y;
                if (distance_squared > reach_squared) {
                    continue;
                }
                const double depth = piece.depth + along * piece.depth_change;
                const double distance = std::sqrt(distance_squared);
                const auto same_file =
                    std::find_if(found.begin(), found.end(),
                                 [&](const NearestPiece& nearest) { return nearest.file == piece.file; });
                if (same_file == found.end()) {
                    found.push_back({piece.file, distance, depth});
                } else if (distance < same_file->distance_m) {
                    *same_file = {piece.file, distance, depth};
                }
            }
        }
    }
}

} // namespace orvenil
