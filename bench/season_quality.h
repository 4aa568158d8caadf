#pragma once

// How well a season's bottom draws each of its waters, for the faulted survey and for its clean twin.

#include "contours/bottom_map.h"
#include "isobath_quality.h"
#include "season_lakes.h"

#include <cstddef>
#include <vector>

namespace orvenil::bench {

struct WaterJudgement {
    IsobathQuality quality;
    std::size_t rings_found = 0; // closed lines around the water's known rings, all places together
    std::size_t rings_expected = 0;
};

// The lines of one water among several (those nearer it than any other water) against its true bottom,
// along the transects given, with the soundings of `files` that lie nearest it.
WaterJudgement judge_water(const IsobathSet& isobaths, const std::vector<SeasonWater>& waters,
                           std::size_t water, const std::vector<Transect>& transects,
                           const std::vector<SeasonFile>& files);

struct SeasonRun {
    BottomMap map;
    std::vector<WaterJudgement> waters; // one per water the run covers
};

// The faulted files of every water made into one bottom, judged water by water.
SeasonRun run_faulted(const SeasonSituation& situation);
// The clean twin of one water made into a bottom of its own, judged as that water.
SeasonRun run_clean(const SeasonSituation& situation, std::size_t water);

} // namespace orvenil::bench
