#pragma once

#include <filesystem>
#include <string>

namespace orvenil {

// A path as UTF-8 text, whatever the platform keeps natively (UTF-16 on Windows), for messages and tables.
std::string path_utf8(const std::filesystem::path& path);

// The path's last component (the file name without its folders) as UTF-8 text.
std::string base_name_utf8(const std::filesystem::path& path);

} // namespace orvenil
