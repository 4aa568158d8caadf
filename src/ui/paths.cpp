/*
 * Converts paths by value in both directions, so the results share nothing with their arguments.
 */
#include "ui/paths.h"

namespace orvenil {

std::filesystem::path path_from_qstring(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

QString qstring_from_path(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

} // namespace orvenil
