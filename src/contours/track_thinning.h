#pragma once

// The triangulation is the costly part of the surface (GDAL's Delaunay triangulation takes 11 to 14
// microseconds per place here), so close readings become one place first. They are thinned along each track,
// never across: a stretch of one track becomes one place, while the water between tracks keeps its width, so
// that the tracks' spacing measured from the places is the survey's own, however many readings there were,
// and a narrow river keeps the detail of a round lake.

#include "contours/sounding_cloud.h"

#include <cstddef>

namespace orvenil {

struct ThinnedTracks {
    // The mean position and depth of each stretch, with its track and mean distance along it; the places of
    // one track follow each other in order.
    SoundingCloud places;
    double stride_m = 0.0; // the longest stretch of track one place stands for
};

// Stretches of each track no longer than the stride, from least_stride_m up until at most max_places remain,
// but never beyond largest_stride_m: places farther apart along a track than a given largest gap would leave
// the water between them blank, so detail is given up before that. The cloud must hold tracks with `along`
// measured; positions in metres. Places of other passes closer than least_stride_m are then folded into one.
ThinnedTracks thin_along_tracks(const SoundingCloud& cloud, double least_stride_m, double largest_stride_m,
                                std::size_t max_places);

} // namespace orvenil
