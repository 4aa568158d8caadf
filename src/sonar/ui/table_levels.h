#pragma once

// The crossover estimate of the levels of a sonar table's files, one per source file name, as the corrections
// table lists them.

#include "contours/crossover_levels.h"
#include "contours/soundings.h"
#include "sonar/core/sonar_table.h"

#include <string>
#include <vector>

namespace orvenil {

// The estimates for the named source files, in the order of the names (CrossoverLevels' indices are theirs).
// The table's blocks of one name are tracks of their own, and the names' levels are fitted to the pairs of
// blocks of different names (a correction is set per name); disagreements are between names, never within
// one. The
// estimates are on top of the settings' corrections. Safe from any thread.
CrossoverLevels table_levels(const SonarTable& table, const std::vector<std::string>& names,
                             const BottomSettings& settings);

} // namespace orvenil
