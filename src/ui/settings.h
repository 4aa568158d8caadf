#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace orvenil {

// What the program remembers between runs (the last port, the folders of the file dialogs, window sizes,
// the lake-bottom settings), in the platform's own place for settings: the registry on Windows, a file under
// ~/.config elsewhere. A store that is missing or cannot be read gives no values, so every reader falls back
// to its default; nothing fails over it.
std::unique_ptr<QSettings> open_settings();

// For tests: the INI file to use instead of the platform's store; an empty path restores the platform's.
void use_settings_file(const QString& path);

} // namespace orvenil
