#pragma once

#include <QString>

#include <filesystem>

namespace orvenil {

// A path from a Qt dialog as the cores take it, and back. The text goes through UTF-16 both ways, so names
// outside the local 8-bit code page (Cyrillic on a Western Windows, any name on a UTF-8 system) stay intact.
std::filesystem::path path_from_qstring(const QString& text);
QString qstring_from_path(const std::filesystem::path& path);

} // namespace orvenil
