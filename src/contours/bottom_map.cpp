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

BottomMap make_bottom_map(std::span<const SoundingFile> files, const BottomSettings& settings) {
    BottomMap map;
    map.surface = build_bottom_surface(files, settings);
    map.isobaths = trace_isobaths(map.surface, settings.interval_m);
    return map;
}

std::optional<BottomMap> make_bottom_map(std::span<const SoundingFile> files, const BottomSettings& settings,
                                         const std::atomic<bool>& cancel) {
    std::optional<BottomSurface> surface = build_bottom_surface(files, settings, cancel);
    if (!surface) {
        return std::nullopt;
    }
    std::optional<IsobathSet> isobaths = trace_isobaths(*surface, settings.interval_m, cancel);
    if (!isobaths) {
        return std::nullopt;
    }
    return BottomMap{std::move(*surface), std::move(*isobaths)};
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

BottomStatus bottom_status(const BottomSurface& surface, const IsobathSet& isobaths) {
    if (surface.status != SurfaceStatus::built) {
        const std::string left_out = left_out_points_text(surface.counts);
        return {left_out.empty() ? surface.message : surface.message + " " + left_out, true};
    }
    if (!isobaths.message.empty()) {
        return {isobaths.message, true};
    }
    return {bottom_map_status_text(surface, isobaths), false};
}

std::string bottom_in_progress_text(bool lines_only) {
    return lines_only ? "Проводятся изобаты…" : "Строится поверхность дна…";
}

std::string far_points_text() {
    return "Точки далеко от всех остальных (ошибочные координаты) в поверхность не вошли; в таблице и на "
           "карте они остались.";
}

} // namespace orvenil
