#pragma once

#include <string>
#include <string_view>

namespace orvenil {

// The route editor's texts, shared by its panel and the batch converter.
inline constexpr std::string_view route_empty_csv_text = "Нет точек!";
inline constexpr std::string_view route_empty_gpx_text = "Нет точек для маршрута!";
inline constexpr std::string_view route_gpx_save_failed_text = "Не удалось сохранить маршрут:";
inline constexpr std::string_view route_csv_saved_text = "Сохранено!";

// "Маршрут сохранён: {path}".
inline std::string route_gpx_saved_text(std::string_view path) {
    return std::string("Маршрут сохранён: ") + std::string(path);
}

// "Не удалось сохранить маршрут:", a line feed and the reason.
inline std::string route_gpx_save_error_text(std::string_view reason) {
    return std::string(route_gpx_save_failed_text) + "\n" + std::string(reason);
}

} // namespace orvenil
