/*
 * Hands out filesystem paths as UTF-8 by copying u8string()'s char8_t bytes unchanged into an
 * ordinary std::string.
 */
#include "gpx/path_text.h"

namespace orvenil {

std::string path_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string base_name_utf8(const std::filesystem::path& path) {
    return path_utf8(path.filename());
}

} // namespace orvenil
