#pragma once

// The Russian texts of the lake-bottom surface and its isobaths.

#include <cstddef>
#include <string>

namespace orvenil {

std::string too_few_places_text(std::size_t places);
std::string one_line_text();
std::string flat_bottom_text(double depth_m);
std::string all_blank_text(double largest_gap_m);
std::string surface_failed_text(const std::string& reason);
// A file whose corrections put most of its depths at or below 0 m.
std::string dried_file_text(const std::string& source_file);
std::string no_isobaths_text();
// levels: as many as the interval would give, counted in floating point (a tiny interval gives more than any
// integer holds).
std::string too_many_isobaths_text(double interval_m, double levels);
std::string isobaths_failed_text(const std::string& reason);

} // namespace orvenil
