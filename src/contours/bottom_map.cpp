#include "contours/bottom_map.h"

namespace orvenil {

bool BottomMap::cancelled() const {
    return surface.status == SurfaceStatus::cancelled || isobaths.cancelled;
}

BottomMap make_bottom_map(std::span<const SoundingFile> files, const BottomSettings& settings,
                          const std::atomic<bool>* cancel) {
    BottomMap map;
    map.surface = build_bottom_surface(files, settings, cancel);
    map.isobaths = trace_isobaths(map.surface, settings.interval_m, cancel);
    return map;
}

std::string bottom_map_status_text(const BottomMap& map) {
    return bottom_map_status_text(map.surface, map.isobaths);
}

std::string bottom_map_status_text(const BottomSurface& surface, const IsobathSet& isobaths) {
    std::string text = "Изобаты: " + std::to_string(isobaths.lines.size()) + " линий через " +
                       isobath_label(isobaths.interval_m) + "; отброшено " +
                       std::to_string(surface.counts.dropped) + " точек";
    if (surface.counts.far > 0) {
        text += "; далеко от остальных: " + std::to_string(surface.counts.far);
    }
    return text;
}

} // namespace orvenil
