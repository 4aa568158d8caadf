#include "contours/bottom_map.h"

#include "contours/russian_plural.h"

namespace orvenil {

namespace {

constexpr RussianForms lines_forms = {"линия", "линии", "линий", "линии"};
constexpr RussianForms points_forms = {"точка", "точки", "точек", "точки"};
constexpr RussianForms dropped_forms = {"отброшена", "отброшено", "отброшено", "отброшено"};
constexpr RussianForms dropped_sentence_forms = {"Отброшена", "Отброшено", "Отброшено", "Отброшено"};

std::string dropped_text(std::size_t dropped) {
    return std::string(russian_form(static_cast<double>(dropped), dropped_forms)) + " " +
           russian_count(dropped, points_forms);
}

} // namespace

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
    std::string text = "Изобаты: " + russian_count(isobaths.lines.size(), lines_forms) + " через " +
                       isobath_label(isobaths.interval_m) + "; " + dropped_text(surface.counts.dropped);
    if (surface.counts.far > 0) {
        text += "; далеко от остальных: " + std::to_string(surface.counts.far);
    }
    return text;
}

std::string left_out_points_text(const SoundingCounts& counts) {
    std::string text;
    if (counts.dropped > 0) {
        text = std::string(russian_form(static_cast<double>(counts.dropped), dropped_sentence_forms)) + " " +
               russian_count(counts.dropped, points_forms) + ".";
    }
    if (counts.far > 0) {
        text += (text.empty() ? "" : " ") + std::string("Далеко от остальных: ") +
                std::to_string(counts.far) + ".";
    }
    return text;
}

} // namespace orvenil
