#pragma once

namespace orvenil {

// The four buttons that move data between files and the unit. Each reads the port text when pressed, asks
// for files through dialogs(), runs the converter once on the UI thread and reports only in the event log.

// "Выгрузить точки (GPX)": the unit's waypoints into a GPX file the user names.
void get_waypoints();
// "Выгрузить трек": the unit's tracks into a GPX, CSV or text file the user names.
void get_tracks();
// "Загрузить путь": the routes of a GPX (or GPX in an .xml) file to the unit, as a copy made for the unit
// the port leads to (known_unit.h, unit_copy.h); the user's file stays as it is. What the copy changes is
// shown first and the upload goes on only when the user agrees.
void put_routes();
// "Загрузить точки": the waypoints of a GPX file in UTF-8 to the unit, through the same kind of copy.
void put_waypoints();

} // namespace orvenil
