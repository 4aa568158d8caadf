#pragma once

// The depth surface of a lake: depths interpolated linearly over a Delaunay triangulation of the soundings
// (GDAL's), in a local metric frame, blank where nobody measured.

#include "contours/soundings.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvenil {

// A regular grid of depths. It is regular both in metres and in degrees: the local projection is an
// equirectangular one centred on the data, whose metres are a linear function of longitude and latitude.
struct DepthGrid {
    std::size_t columns = 0;
    std::size_t rows = 0;
    double cell_size_m = 0.0;
    // Outer edges of the grid in degrees (WGS 84): cell (column c, row r) spans longitudes
    // west + c * (east - west) / columns to the next, and latitudes from south likewise; row 0 is the south.
    // Over the antimeridian the longitudes run on past ±180 (179.9 to 180.1), so that east is east of west.
    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
    // columns * rows depths in metres, row after row from the south, west to east; NaN where blank.
    std::vector<float> depths;
    // How far apart the soundings are where each cell lies (the width of the triangle that painted it), in
    // metres, as depths; NaN where blank. A ring of an isobath narrower than it is noise: it holds the
    // soundings of one track at most (see trace_isobaths). May be empty (then the surface's track_spacing_m
    // holds).
    std::vector<float> track_spacing;

    // The same grid in the local metric frame, for tracing and testing: the south-west corner of the grid
    // in metres from the frame's centre, and the centre in degrees.
    double west_m = 0.0;
    double south_m = 0.0;
    double centre_lon = 0.0;
    double centre_lat = 0.0;

    float depth(std::size_t column, std::size_t row) const { return depths[row * columns + column]; }
};

// How the soundings were used. The points that have a depth add up to used + dropped + far + repeats +
// stay_fixes - stay_places: each place where the boat stood is used as one sounding.
struct SoundingCounts {
    std::size_t used = 0;     // taken into the surface (before thinning)
    std::size_t dropped = 0;  // junk: a depth at or below 0.3 m or beyond 11,000 m, an isolated spike, a
                              // dropout along the track, a point with no other within a given largest gap, an
                              // infinity or a position that is none
    std::size_t far = 0;      // left out because they have no company (a bad fix)
    std::size_t dropouts = 0; // of the dropped, the dropouts along a track
    std::size_t repeats = 0;  // fixes an earlier file already had (a log exported twice), counted once
    // The files that share them, by name, each pair once.
    std::vector<std::pair<std::string, std::string>> repeating_files;
    std::size_t stay_fixes = 0;  // fixes where the boat stood (anchored, at the ramp)...
    std::size_t stay_places = 0; // ...and the places they became, one sounding each
    // Where the tracks of two files meet and their depths disagree by more than a sounder's error, the
    // Russian warning naming both and the estimate (see file_levels.h); the corrections are the user's to
    // apply.
    std::vector<std::string> level_warnings;
    std::size_t merged = 0;  // places the surface was triangulated over, after thinning the tracks
    double merge_size_m = 0; // the longest stretch of track one place stands for
};

enum class SurfaceStatus {
    built,
    too_few_points, // fewer than three different places with a usable depth
    one_line,       // all places on one straight line
    flat,           // all depths equal
    all_blank,      // every triangle wider than the largest gap (a lone track, say): nothing left to show
    failed,         // the library itself failed; message says why
};

struct BottomSurface {
    SurfaceStatus status = SurfaceStatus::failed;
    std::string message; // Russian text for every status but built; empty when built
    SoundingCounts counts;
    DepthGrid grid;           // empty unless built
    double min_depth_m = 0.0; // range of the depths used (corrections included)
    double max_depth_m = 0.0;
    // The gap the surface was cut at: the one asked for, or the survey's own where it lies, whose median over
    // the painted water this is and whose range (5th to 95th percentile by area) follows.
    double largest_gap_m = 0.0;
    double least_gap_m = 0.0;
    double most_gap_m = 0.0;
    // Of the area between the soundings, the share left blank as wider than its gap.
    double blank_share = 0.0;
    // How far apart the survey's tracks run: the median over the painted water (each cell's own is in the
    // grid's track_spacing).
    double track_spacing_m = 0.0;
    // Groups of soundings far apart (another lake) each get a surface of their own in their own frame, and
    // water too long for one grid (a river) is painted in parts: the largest grid is `grid`, the others, of
    // other lakes and other parts, are here. Their depths count in min and max_depth_m.
    std::vector<DepthGrid> more_lakes;
    std::size_t lakes_drawn = 0; // lakes with a surface, however many grids they took
    std::size_t lakes() const { return status == SurfaceStatus::built ? lakes_drawn : 0; }
};

// Builds the surface. Safe to call from any thread, several at once. Throws only std::bad_alloc; every other
// problem is a status with its message.
BottomSurface build_bottom_surface(std::span<const SoundingFile> files, const BottomSettings& settings);
// The same, but once `cancel` becomes true it stops soon and gives nothing (a newer request cancels an older
// one this way).
std::optional<BottomSurface> build_bottom_surface(std::span<const SoundingFile> files,
                                                  const BottomSettings& settings,
                                                  const std::atomic<bool>& cancel);

} // namespace orvenil
