#pragma once

namespace orvenil {

// The four buttons that move data between files and the unit. Each reads the port text when pressed, asks
// for files through dialogs(), runs the converter once on the UI thread and reports only in the event log.

// "Выгрузить точки (GPX)": the unit's waypoints into a GPX file the user names.
void get_waypoints();
// "Выгрузить трек": the unit's tracks into a GPX, CSV or text file the user names.
void get_tracks();
// "Загрузить путь": routes from a GPX or XML file to the unit.
void put_routes();
// "Загрузить точки": waypoints from a GPX file to the unit, decimal commas in numbers made points first.
void put_waypoints();

} // namespace orvenil
