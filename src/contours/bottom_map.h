#pragma once

// The one call that the map window and `orvenil-convert contours` both make: the surface and its isobaths.

#include "contours/bottom_surface.h"
#include "contours/isobaths.h"

#include <atomic>
#include <optional>
#include <span>
#include <string>

namespace orvenil {

struct BottomMap {
    BottomSurface surface; // status built, or why not (with its message)
    IsobathSet isobaths;   // empty unless the surface was built
};

// Checks the settings (a problem becomes status failed with its message), builds the surface and traces the
// isobaths at settings.interval_m. Safe from any thread.
BottomMap make_bottom_map(std::span<const SoundingFile> files, const BottomSettings& settings);
// The same, giving nothing once `cancel` is set (as build_bottom_surface).
std::optional<BottomMap> make_bottom_map(std::span<const SoundingFile> files, const BottomSettings& settings,
                                         const std::atomic<bool>& cancel);

// The status line of a built map: "Изобаты: 12 линий через 1 м; отброшено 3 точки", followed by
// "; далеко от остальных: 1" when a far point was left out; the nouns take the form their count needs.
std::string bottom_map_status_text(const BottomMap& map);
// The same of a surface and isobaths kept apart (the map window keeps the surface while it traces new lines).
std::string bottom_map_status_text(const BottomSurface& surface, const IsobathSet& isobaths);

// What was left out, to follow the reason when no surface was built: "Отброшено 3 точки. Далеко от
// остальных: 1." (either part only when there were such points); empty when none were.
std::string left_out_points_text(const SoundingCounts& counts);

// The map window's line for a computed bottom: the status line of the built map, or the reason there is
// none (the surface's, followed by what was left out, or the isobaths'), which is a problem to show as such.
struct BottomStatus {
    std::string text;
    bool problem = false;
};
BottomStatus bottom_status(const BottomSurface& surface, const IsobathSet& isobaths);

// The line while the bottom is computed: the surface and its lines, or new lines over the same surface.
std::string bottom_in_progress_text(bool lines_only);
// The status line's tooltip where far points were left out: what became of them.
std::string far_points_text();

} // namespace orvenil
