#pragma once

namespace orvenil {

// The three buttons that ask the unit something and write the answer into the event log. Each reads the
// port text when pressed, runs the converter on the UI thread and waits for it; nothing is thrown.

// "Получить информацию": the unit's product information (`info`).
void info_file();
// "Получить ID": the unit ID (`unit-id`).
void id_info();
// "Получить координаты": the current position (`get-position`), logged in degrees with six decimals.
void get_position();

} // namespace orvenil
