#pragma once

// The tracks of many files cut into short straight pieces and hashed by place, so that the pieces near a
// place are found without looking at the others: a season of logs holds a million soundings.

#include "contours/crossover_levels.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvenil {

// The piece of one file's track nearest to a place.
struct NearestPiece {
    std::size_t file = 0;
    double distance_m = 0.0;
    double depth = 0.0; // interpolated along the piece at its point nearest to the place
};

class TrackPieces {
public:
    // Consecutive soundings up to longest_interpolated_step_m apart are joined; a sounding joined to neither
    // neighbour is a piece of no length.
    explicit TrackPieces(std::span<const FileTrack> tracks);

    // For every file after after_file with a piece within crossing_distance_m of (x, y), the nearest such
    // piece, in no particular order. found is cleared first (kept by the caller to spare allocations).
    void nearest_of_later_files(double x, double y, std::size_t after_file,
                                std::vector<NearestPiece>& found) const;

private:
    struct Piece {
        double x;
        double y;
        float dx;
        float dy;
        float depth;
        float depth_change;
        std::uint32_t file;
    };

    std::int64_t cell_of(double coordinate) const;
    std::size_t slot_of(std::int64_t column, std::int64_t row) const;
    void add_track(const FileTrack& track, std::uint32_t file);
    void hash_pieces();

    std::vector<Piece> pieces_;             // in slot order once hashed
    std::vector<std::uint32_t> slot_start_; // the pieces of slot s are [slot_start_[s], slot_start_[s + 1])
    std::uint64_t slot_mask_ = 0;
};

} // namespace orvenil
