/*
 * Builds the Russian sentences shown when a lake-bottom surface or its isobaths can't be made or
 * need a warning, each from its arguments alone with no shared state, so that the functions can be
 * called in any order.
 */
#include "contours/contour_messages.h"

#include "contours/isobaths.h"
#include "contours/russian_plural.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace orvenil {

std::string too_few_places_text(std::size_t places) {
    // The number stands after a colon, so the sentence stays grammatical for 0, 1 or 2 without
    // choosing a plural form.
    return "Для поверхности дна нужны глубины хотя бы в трёх разных местах, а пригодных мест: " +
           std::to_string(places) + ".";
}

std::string one_line_text() {
    return "Все точки с глубиной лежат на одной прямой: поверхность дна между ними не построить.";
}

std::string flat_bottom_text(double depth_m) {
    return "Все глубины одинаковы (" + isobath_label(depth_m) + "): изобат нет.";
}

std::string all_blank_text(double largest_gap_m) {
    return "Все треугольники между точками шире наибольшего разрыва (" + isobath_label(largest_gap_m) +
           "): поверхность дна пуста. Увеличьте наибольший разрыв.";
}

std::string dried_file_text(const std::string& source_file) {
    return "Поправки делают большую часть глубин файла «" + source_file +
           "» нулевыми или отрицательными: проверьте смещение датчика и поправку уровня этого файла.";
}

std::string surface_failed_text(const std::string& reason) {
    // The reason is appended as it comes, with no full stop added, so it has to end the sentence
    // itself.
    return "Не удалось построить поверхность дна: " + reason;
}

std::string too_many_isobaths_text(double interval_m, double levels) {
    // Whole numbers are written out up to largest_written_count; beyond, the shortest form ("1e+20").
    char buffer[64];
    // Precision 0 rounds to a whole number. An infinity or NaN fails the comparison and takes the
    // shortest form too.
    const auto written =
        levels < largest_written_count
            ? std::to_chars(buffer, buffer + sizeof buffer, levels, std::chars_format::fixed, 0)
            : std::to_chars(buffer, buffer + sizeof buffer, levels);
    std::string count = written.ec == std::errc{} ? std::string(buffer, written.ptr) : "?";
    // Russian decimal comma: 1.5e+20 becomes "1,5e+20". Counts written in fixed form have no point
    // to replace.
    std::replace(count.begin(), count.end(), '.', ',');
    // The noun's form is chosen from the number itself, not from its written text.
    return "Интервал " + isobath_label(interval_m) + " даёт " + count + " " +
           russian_form(levels, {"изобату", "изобаты", "изобат", "изобаты"}) + ", больше " +
           std::to_string(max_isobath_levels) + ": возьмите интервал крупнее.";
}

std::string isobaths_failed_text(const std::string& reason) {
    return "Не удалось провести изобаты: " + reason;
}

std::string no_isobaths_text() {
    return "Нет ни одной изобаты: сохранять нечего.";
}

} // namespace orvenil
