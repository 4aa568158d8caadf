#pragma once

// Bad fixes and the antimeridian: what is done to the soundings' positions, still in degrees, before the
// local frame is chosen.

#include "contours/sounding_cloud.h"

#include <cstddef>

namespace orvenil {

// A bad fix is a point with no company: fewer than this many other points within far_company_radius_m.
inline constexpr std::size_t far_least_company = 5;
inline constexpr double far_company_radius_m = 500.0;

// Leaves out (and counts) the points that have fewer than far_least_company others within
// far_company_radius_m: a fix thousands of kilometres away must not stretch the grid, while a survey far from
// another one keeps its own company and stays, however far away it lies. When no point at all has company
// (a handful of scattered soundings), nothing tells a bad fix from the survey and every point stays.
// Distances are taken on the sphere, so the antimeridian and the poles need no care here.
std::size_t leave_out_far_points(SoundingCloud& cloud);

// Makes the longitudes continuous where the points lie on both sides of ±180°: the side west of the widest
// empty stretch of longitude is moved by 360°, and everything by 360° again when the middle would lie beyond
// 180°. The longitudes then run without a jump (179.9 to 180.1, say) and every distance is measured across
// the antimeridian, not around the Earth.
void unwrap_longitudes(SoundingCloud& cloud);

} // namespace orvenil
