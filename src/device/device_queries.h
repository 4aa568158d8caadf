#pragma once

#include <QString>

namespace orvenil {

// The three buttons that ask the unit something and write the answer into the event log. Each reads the
// port text when pressed, runs the converter on the UI thread and waits for it; nothing is thrown.

// "Получить информацию": the unit's product information (`info`).
void info_file();
// "Получить ID": the unit ID (`unit-id`).
void id_info();
// "Получить координаты": the current position (`get-position`), logged in degrees with six decimals.
void get_position();

// What get_position logs for the converter's output: "Позиция: Ш {lat:.6f}, Д {lon:.6f}" for the first
// `lat=NUMBER,` white space `lon=NUMBER` (white space as the number rules know it, U+00A0 included), in
// degrees; "Координаты не найдены." without such a text; "Ошибка разбора координат: ..." when a number is
// none.
QString position_log_line(const QString& output);

} // namespace orvenil
