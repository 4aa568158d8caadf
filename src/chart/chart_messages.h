/*
 * Declares one function for each outcome to be reported; the caller picks the outcome and gets
 * back a finished string to show.
 */
#pragma once

// The Russian texts of the depth chart.

#include <string>

namespace orvenil {

std::string mkgmap_missing_text();
// Pass the file name bare, as the refusal texts put their own quotes around it.
std::string chart_empty_file_text(const std::string& file);
std::string chart_not_img_text(const std::string& file);
std::string chart_no_map_list_text(const std::string& file);
std::string chart_address_index_text(const std::string& file);
std::string chart_already_ours_text(const std::string& file);
std::string chart_locked_text(const std::string& file);
std::string chart_same_file_text();
// The details may be empty; the text is then a single line.
std::string chart_mkgmap_failed_text(const std::string& details);
std::string chart_mkgmap_killed_text();
std::string chart_mkgmap_timeout_text(long long seconds);
std::string chart_maps_lost_text(const std::string& maps);
std::string chart_cancelled_text();
std::string chart_saved_text(const std::string& file, std::size_t maps);

} // namespace orvenil
