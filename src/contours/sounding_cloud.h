#pragma once

// The soundings on their way into the surface, as parallel arrays, and the filters that take out what would
// spoil it. Positions start in degrees (x longitude, y latitude) and are projected to metres in place.

#include "contours/soundings.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvenil {

struct SoundingCloud {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> depth; // corrections included
    // Where each point came from, when the cloud holds the files' tracks (all empty otherwise): its file's
    // index, the depth as the sounder gave it, the time of the fix (NaN when none; see PointRecord::fix_time)
    // and how far along its file's track it lies, in metres (filled once positions are metres). A file's
    // points follow each other in track order.
    std::vector<std::uint32_t> track;
    std::vector<double> raw_depth;
    std::vector<double> time;
    std::vector<double> along;

    std::size_t size() const { return depth.size(); }
    bool has_tracks() const { return !track.empty(); }
    // Keeps the points whose flag is set, in order.
    void keep(const std::vector<char>& flags);
    // The points with these indices, in that order.
    SoundingCloud subset(std::span<const std::uint32_t> indices) const;
    void reserve(std::size_t count);
    // Appends point `index` of another cloud (tracks included when both have them).
    void push_back_from(const SoundingCloud& other, std::size_t index);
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

// Judges every point against the median depth of its nearest neighbours (up to 8, at any distance within
// `reach_m`) and leaves out (and counts) the spikes, whose depth differs from that median by more than half
// the sounder's reading there. Where the cloud holds tracks, the readings of a point's own run are no
// witnesses (see survey_tracks' same_run): a point is judged only against other runs, and only when at least
// three of them are near. Spikes are judged against all points at once, so that two neighbouring spikes do
// not clear each other. With `drop_lone`, a point with no other at all within the reach is left out too: it
// could make no triangle narrow enough to paint. Positions in metres. Nothing when cancelled (the cloud is
// then as it was).
std::optional<JudgedDepths> drop_spikes(SoundingCloud& cloud, double reach_m, bool drop_lone,
                                        const std::atomic<bool>* cancel);

} // namespace orvenil
