#pragma once

// What map windows remember between runs: the last size and the lake-bottom settings.

#include <QSize>

#include <optional>

namespace orvenil {

class SonarMapWindow;

// What map windows remember between runs: the size of the last one closed, and the lake-bottom settings
// chosen in it (interval, largest gap, transducer offset), which the next window starts with. Values that
// are missing or make no sense are left out, so the window keeps its own defaults.
std::optional<QSize> remembered_map_size();
void restore_bottom_choices(SonarMapWindow& window);

// Remembers the window's size and lake-bottom settings when it closes.
void remember_map_window_at_close(SonarMapWindow& window);

} // namespace orvenil
