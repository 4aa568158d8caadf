#pragma once

#include <optional>
#include <string_view>

namespace orvenil {

// When a fix was taken, from the text of a GPX <time>: seconds since 1970-01-01 UTC. Reads what units and
// programs write, YYYY-MM-DDThh:mm:ss with an optional fraction of a second and an optional zone (Z, ±hh,
// ±hh:mm or ±hhmm; none is taken as UTC), T and Z in either case, XML white space around. Nothing for any
// other text, and for a day or a clock time that does not exist.
std::optional<double> parse_fix_time(std::string_view text);

} // namespace orvenil
