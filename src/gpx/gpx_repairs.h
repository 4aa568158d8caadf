#pragma once

#include <string>

namespace orvenil {

// The text repairs the lenient reader makes before and between its strict parses. Each takes the text by
// rvalue and gives it back untouched (moved, not copied) when there is nothing to repair, so a clean file of
// a hundred megabytes costs only the searches.

// Decimal commas in coordinates: wherever `lat="` or `lon="` opens a value that holds a comma before its
// closing quote, the value's last comma becomes a point (as re.sub of (lat|lon)="([^"]*),([^"]*)" with
// \1="\2.\3" does). Names that merely end in lat/lon (minlat) are repaired too; single quotes are not.
std::string repair_coordinate_commas(std::string&& text);

// Garmin prefixes used without a declaration: when "<gpxx:" occurs but "xmlns:gpxx=" does not, the
// GpxExtensions v3 declaration is inserted right after the first "<gpx "; then the same for gpxtpx and
// TrackPointExtension v1, which therefore ends up first. Without "<gpx " nothing is inserted.
std::string declare_missing_garmin_prefixes(std::string&& text);

// Removes U+0000..U+0008, U+000B, U+000C and U+000E..U+001F (single bytes in UTF-8).
std::string remove_control_characters(std::string&& text);

// Appends "</gpx>" when the text holds it nowhere.
std::string close_missing_gpx_root(std::string&& text);

} // namespace orvenil
