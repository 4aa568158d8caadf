/*
 * Runs the two steps from soundings to a drawable map, first the surface and then the isobaths
 * traced over it, and words the outcome in Russian for the user. Both steps report failure inside
 * their results, as a status or a message, so an empty optional means only that the work was
 * cancelled. The status line is put together from fragments that begin with "; " and are empty
 * when there is nothing to tell, so they can be appended in a row without further checks.
 */
#include "contours/bottom_map.h"

#include "contours/russian_plural.h"

#include <cmath>

namespace orvenil {

namespace {

constexpr RussianForms lines_forms = {"линия", "линии", "линий", "линии"};
constexpr RussianForms points_forms = {"точка", "точки", "точек", "точки"};
// The verb agrees with the count as the noun does: "отброшена 1 точка", but "отброшено 3 точки".
// The capitalised table below serves the text that opens a sentence.
constexpr RussianForms dropped_forms = {"отброшена", "отброшено", "отброшено", "отброшено"};
constexpr RussianForms dropped_sentence_forms = {"Отброшена", "Отброшено", "Отброшено", "Отброшено"};
constexpr RussianForms places_forms = {"место", "места", "мест", "места"};
constexpr RussianForms lakes_forms = {"озеро", "озера", "озёр", "озера"};
// A blank share of the survey's area worth naming: less is the shore's bays and the tracks' ends.
constexpr double notable_blank_share = 0.4;

std::string dropped_text(std::size_t dropped) {
    return std::string(russian_form(static_cast<double>(dropped), dropped_forms)) + " " +
           russian_count(dropped, points_forms);
}

// "; на стоянках: 7200 точек → 3 места; повторы: 5000 точек (A.gpx и B.gpx)": what became of the places where
// the boat stood and of the fixes exported twice; empty when there were none.
std::string track_counts_text(const SoundingCounts& counts) {
    std::string text;
    if (counts.stay_places > 0) {
        text += "; на стоянках: " + russian_count(counts.stay_fixes, points_forms) + " → " +
                russian_count(counts.stay_places, places_forms);
    }
    if (counts.repeats > 0) {
        text += "; повторы: " + russian_count(counts.repeats, points_forms) + " (";
        for (std::size_t pair = 0; pair < counts.repeating_files.size(); ++pair) {
            const auto& [first, second] = counts.repeating_files[pair];
            text += (pair > 0 ? ", " : "") + first + " и " + second;
        }
        text += ")";
    }
    // Warnings are joined into one line by semicolons, so a closing full stop is cut off first.
    for (const std::string& warning : counts.level_warnings) {
        text += "; " + (warning.ends_with('.') ? warning.substr(0, warning.size() - 1) : warning);
    }
    return text;
}

// "; разрыв 20–250 м; не закрашено 35 % площади съёмки; озёр: 2": what the survey's own gap came to, when it
// was its own, and how many lakes were drawn, when more than one.
std::string surface_text(const BottomSurface& surface) {
    std::string text;
    // The gaps are compared as they will be shown: 19.6 and 250.3 give "20–250 м", while 20.1 and
    // 20.4 both round to 20 and no range is written.
    if (surface.least_gap_m > 0.0 && std::round(surface.least_gap_m) < std::round(surface.most_gap_m)) {
        std::string least = isobath_label(std::round(surface.least_gap_m));
        // The unit is to stand once, after the upper bound. This relies on the label ending in "
        // м"; the length is taken from the string itself because it counts bytes, not letters.
        least.erase(least.size() - std::string(" м").size());
        text += "; разрыв " + least + "–" + isobath_label(std::round(surface.most_gap_m));
    }
    if (surface.blank_share >= notable_blank_share) {
        text += "; не закрашено " +
                std::to_string(static_cast<int>(std::lround(surface.blank_share * 100.0))) +
                " % площади съёмки";
    }
    if (surface.lakes() > 1) {
        text += "; нарисовано " + russian_count(surface.lakes(), lakes_forms);
    }
    return text;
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
    // A surface that could not be built still arrives here as a value with its status and message;
    // nothing at all means cancelled.
    if (!surface) {
        return std::nullopt;
    }
    std::optional<IsobathSet> isobaths = trace_isobaths(*surface, settings.interval_m, cancel);
    if (!isobaths) {
        return std::nullopt;
    }
    // Moved only now, since the tracing above still reads the surface.
    return BottomMap{std::move(*surface), std::move(*isobaths)};
}

std::string bottom_map_status_text(const BottomMap& map) {
    return bottom_map_status_text(map.surface, map.isobaths);
}

std::string bottom_map_status_text(const BottomSurface& surface, const IsobathSet& isobaths) {
    std::string text = "Изобаты: " + russian_count(isobaths.lines.size(), lines_forms) + " через " +
                       isobath_label(isobaths.interval_m) + "; " + dropped_text(surface.counts.dropped) +
                       track_counts_text(surface.counts) + surface_text(surface);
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
        // The space is needed only after a first sentence: with nothing dropped and 2 far points
        // the text is just "Далеко от остальных: 2."
        text += (text.empty() ? "" : " ") + std::string("Далеко от остальных: ") +
                std::to_string(counts.far) + ".";
    }
    return text;
}

BottomStatus bottom_status(const BottomSurface& surface, const IsobathSet& isobaths) {
    // The surface's reason goes first, since without a surface there is nothing to trace. The
    // left-out points follow it because they may explain why too few remained.
    if (surface.status != SurfaceStatus::built) {
        const std::string left_out = left_out_points_text(surface.counts);
        return {left_out.empty() ? surface.message : surface.message + " " + left_out, true};
    }
    // Here the surface was built, so any message concerns the lines alone and is shown without the
    // counts.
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
