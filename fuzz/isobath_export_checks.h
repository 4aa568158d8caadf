#pragma once

// The isobath files a user saves must open anywhere: each export of a set of lines is written through the
// program's own writer and read back by a library parser (expat for GPX and KML, Qt's JSON for GeoJSON).

#include "contours/isobaths.h"

#include <vector>

namespace orvenil::fuzz {

// Aborts when an export of these (non-empty) lines, or of a few hundred spread over their depths where there
// are more, fails, is not well-formed, holds another number of lines than given, or a position beyond
// ±180/±90.
void check_isobath_exports(const std::vector<Isobath>& lines);

} // namespace orvenil::fuzz
