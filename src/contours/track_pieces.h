#pragma once

// The tracks of many files cut into short straight pieces and sorted by the cell of a grid they lie in, so
// that the pieces near a place are found without looking at the others: a season of logs holds a million
// soundings.

#include "contours/bucket_rows.h"
#include "contours/crossover_levels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvenil {

// A place on the track of one file, to look for other files' tracks from.
struct LookPlace {
    double x;
    double y;
    std::uint32_t file;
};

// Another file's track near a place.
struct PlaceMatch {
    std::uint32_t place; // index into the places looked from
    std::uint32_t file;  // a file after the place's own
    double depth;        // that file's depth at its track's point nearest to the place, interpolated
};

class TrackPieces {
public:
    // Consecutive soundings up to longest_interpolated_step_m apart are joined; a sounding joined to neither
    // neighbour is a piece of no length.
    explicit TrackPieces(std::span<const FileTrack> tracks);

    // For every place and every file after the place's own with a piece within crossing_distance_m of it, the
    // nearest such piece; in no particular order. The places are visited in the order of their cells, so that
    // the pieces around them are read from memory once, in order.
    std::vector<PlaceMatch> matches(std::span<const LookPlace> places) const;

private:
    // From middle - half to middle + half; the middle from the grid's origin (floats: a millimetre 10 km
    // away, and a million pieces take 28 MB).
    struct Piece {
        float middle_x;
        float middle_y;
        float half_dx;
        float half_dy;
        float middle_depth;
        float half_depth_change;
        std::uint32_t file;
    };
    using Run = BucketRun;

    void measure_grid(std::span<const FileTrack> tracks);
    std::uint64_t key_of(double x, double y) const;
    void add_track(const FileTrack& track, std::uint32_t file);
    void add_step(const FileTrack& track, std::size_t index, std::uint32_t file);
    void sort_pieces();
    std::array<Run, 3> around(std::uint64_t key, std::array<std::size_t, 3>& cursors) const;
    void match_place(const LookPlace& place, std::uint32_t index, const std::array<Run, 3>& runs,
                     std::vector<PlaceMatch>& matches, std::vector<double>& distances) const;

    double origin_x_ = 0.0;
    double origin_y_ = 0.0;
    std::uint64_t columns_ = 0;
    std::uint64_t rows_ = 0;
    std::vector<Piece> pieces_;            // in the order of their cells' keys once sorted
    std::vector<std::uint64_t> keys_;      // of the pieces' cells
    std::vector<std::uint32_t> cell_ends_; // where the cell of each piece ends
};

} // namespace orvenil
