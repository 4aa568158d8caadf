#pragma once

// The soundings on their way into the surface, as parallel arrays, and the filters that take out what would
// spoil it. Positions start in degrees (x longitude, y latitude) and are projected to metres in place.

#include "contours/soundings.h"

#include <atomic>
#include <cstddef>
#include <optional>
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
// No water on Earth is deeper than this (the Challenger Deep is some 10,935 m): a depth beyond it is junk.
inline constexpr double deepest_depth_m = 11'000.0;

// Every point with a depth, the transducer offset and its file's level correction added. A depth that is not
// a number counts as none and is skipped; a point with an infinity, a position beyond ±90/±180 or a raw
// depth at or below shallowest_depth_m or beyond deepest_depth_m is junk: left out and counted in dropped.
SoundingCloud collect_soundings(std::span<const SoundingFile> files, const BottomSettings& settings,
                                std::size_t& dropped);

// What judging the depths left out.
struct JudgedDepths {
    std::size_t spikes = 0; // a depth far from those around it
    std::size_t lone = 0;   // no other point within the largest gap: it can make no triangle of its own
};

// Judges every point against the median depth of its nearest neighbours (up to 8, at any distance within the
// largest gap) and leaves out (and counts) the spikes, whose depth differs from that median by more than half
// of it, and the lone points, which have no neighbour within the gap. Spikes are judged against all points at
// once, so that two neighbouring spikes do not clear each other. Positions in metres. Nothing when cancelled
// (the cloud is then as it was).
std::optional<JudgedDepths> drop_spikes(SoundingCloud& cloud, double largest_gap_m,
                                        const std::atomic<bool>* cancel);

} // namespace orvenil
