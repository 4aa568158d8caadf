#pragma once

// Soundings that fall into groups with no soundings between them: different lakes, or a trip elsewhere among
// the season's files. Each group gets a bottom of its own, in its own local frame, so that one never blanks
// or stretches another.

#include "contours/sounding_cloud.h"

#include <cstdint>
#include <vector>

namespace orvenil {

// Two soundings belong to one group when a chain of soundings links them with no step longer than about this.
inline constexpr double lake_separation_m = 2000.0;

// The groups, largest first, each the indices of its points in the cloud's order. Positions in degrees.
std::vector<std::vector<std::uint32_t>> lake_groups(const SoundingCloud& cloud);

} // namespace orvenil
