/*
 * Checks the settings one after another and returns at the first fault, so only one message comes
 * back even when several values are wrong.
 */
#include "contours/soundings.h"

#include <cmath>

namespace orvenil {

namespace {

// The default max_grid_side equals this, so lowering it alone would make the default settings
// fail.
constexpr std::size_t largest_grid_side = 2000;

bool is_depth_correction(double value) {
    return std::abs(value) <= largest_depth_correction_m;
}

// Infinity is above zero, so only the finite test stops it.
bool positive(double value) {
    return std::isfinite(value) && value > 0.0;
}

} // namespace

std::optional<std::string> bottom_settings_problem(const BottomSettings& settings) {
    if (settings.interval_m && !positive(*settings.interval_m)) {
        return "Интервал изобат должен быть больше нуля.";
    }
    if (settings.largest_gap_m && !positive(*settings.largest_gap_m)) {
        return "Наибольший разрыв должен быть больше нуля.";
    }
    // NaN and infinity would fail the range test too; testing them first gives them their own
    // message.
    if (!std::isfinite(settings.transducer_offset_m)) {
        return "Смещение датчика должно быть числом.";
    }
    if (!is_depth_correction(settings.transducer_offset_m)) {
        return "Смещение датчика должно быть от -100 до 100 м.";
    }
    for (const auto& [file, correction] : settings.level_corrections_m) {
        if (!std::isfinite(correction)) {
            return "Поправка уровня для «" + file + "» должна быть числом.";
        }
        if (!is_depth_correction(correction)) {
            return "Поправка уровня для «" + file + "» должна быть от -100 до 100 м.";
        }
    }
    // A cell size of 0 passes, but cells_across must be nonzero even when a size is given.
    if (!std::isfinite(settings.cell_size_m) || settings.cell_size_m < 0.0 || settings.cells_across == 0 ||
        settings.max_grid_side < 2 || settings.max_grid_side > largest_grid_side ||
        settings.max_surface_points < 3) {
        return "Размер сетки поверхности задан неверно.";
    }
    return std::nullopt;
}

} // namespace orvenil
