#pragma once

// Longitudes of one survey made continuous across the antimeridian, so that distances, grids and maps of a
// lake that lies on both sides of ±180° see one lake instead of two halves at the ends of the world.

#include <span>

namespace orvenil {

// When the longitudes span more than half the circle, the side beyond their widest empty stretch is moved by
// 360°, and all of them by −360° when their middle would then lie beyond 180°: a survey from 179.9 to −179.9
// becomes 179.9 to 180.1. Longitudes within half the circle are left as they are.
void unwrap_longitudes(std::span<double> longitudes);

// A longitude brought back within −180…180, for what is written or shown.
double wrapped_longitude(double longitude);

} // namespace orvenil
