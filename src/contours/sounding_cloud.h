#pragma once

// The soundings on their way into the surface, as parallel arrays, and the filters that take out what would
// spoil it. Positions start in degrees (x longitude, y latitude) and are projected to metres in place.

#include "contours/soundings.h"

#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

namespace orvenil {

struct SoundingCloud {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> depth; // corrections included

    std::size_t size() const { return depth.size(); }
    // Keeps the points whose flag is set, in order.
    void keep(const std::vector<char>& flags);
};

// Depths at or below this (raw, as the file gives them) mean the bottom was lost or the transducer was out of
// the water.
inline constexpr double shallowest_depth_m = 0.3;

// Every point with a depth, the transducer offset and its file's level correction added. A depth that is not
// a number counts as none and is skipped; a point with an infinity, a position beyond ±90/±180 or a depth at
// or below shallowest_depth_m is junk: left out and counted in dropped.
SoundingCloud collect_soundings(std::span<const SoundingFile> files, const BottomSettings& settings,
                                std::size_t& dropped);

// Leaves out (and counts) the points farther from the median position than ten times the median distance from
// it, and at least 1 km: a bad fix thousands of kilometres away must not stretch the grid. Positions in
// degrees.
std::size_t leave_out_far_points(SoundingCloud& cloud);

// Leaves out (and counts) isolated spikes: a depth that differs from the median depth of its nearest
// neighbours (up to 8, within 10 m) by more than half that median. A point with fewer than two such
// neighbours is kept: there is nothing to judge it by. Positions in metres. Returns nothing useful when
// cancelled.
std::size_t drop_spikes(SoundingCloud& cloud, const std::atomic<bool>* cancel);

} // namespace orvenil
