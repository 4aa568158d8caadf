#pragma once

#include "gpx/point_record.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace orvenil {

// Elements nested deeper than this make the parse fail: real GPX nests about seven deep, and expat's memory
// grows with every open element.
inline constexpr std::size_t deepest_strict_nesting = 100'000;

// Parses the text as XML in one streaming pass (expat with namespace processing; the text is taken as UTF-8
// whatever its declaration says) and gives the read-shape records of its point elements: trkpt, wpt and
// rtept below the root, in no namespace, GPX 1.0 or GPX 1.1; all trkpt first, then wpt, then rtept, each in
// the document order of their start tags. Nothing when the text is not well-formed or nested too deep. Faults
// other than bad XML (std::bad_alloc) are thrown.
std::optional<std::vector<PointRecord>> parse_points_strictly(std::string_view text);

} // namespace orvenil
