#pragma once

#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace orvenil {

// One live fix of the unit.
struct PvtRecord {
    double Lat = 0; // degrees, rounded to 6 decimals
    double Lon = 0;
    QString time;   // UTC time the line was received, "%Y-%m-%dT%H:%M:%SZ"
    QString speed;  // always empty
    QString course; // always empty
};

// The captured fixes in arrival order, shared by the capture worker and the UI thread under `mutex`.
struct PvtDataList {
    std::mutex mutex;
    std::deque<PvtRecord> records;
};

// The capture's run flag: set by start, cleared only by stop; the worker reads it once per line. Like the
// list it is never destroyed, so a worker still running while the program ends never meets a destroyed
// object.
std::atomic<bool>& pvt_running();
PvtDataList& pvt_data_list();

// "Старт PVT": starts capturing on the chosen port (the text area is cleared, the list emptied).
void start_pvt();
// "Стоп PVT": the capture ends with the converter's next line or the end of its output.
void stop_pvt();
// "Сохранить": the fixes so far as a CSV table in a file the user names; allowed while capturing.
void save_pvt_to_file();

// True from "Старт PVT" until the converter of every capture is gone: after "Стоп PVT" too, while a converter
// still ends. While it is true no other operation may start a converter on the port. UI thread.
bool pvt_converter_alive();
// The one function told, on the UI thread, each time pvt_converter_alive() may have changed; a later call
// replaces it, an empty one removes it.
void watch_pvt_converter(std::function<void()> watcher);

// Ends every capture for good as the program ends: each converter still running is asked to stop and killed
// if it is not gone shortly before converter_stop_grace has passed; returns by then in any case. Nothing a
// worker does afterwards reaches the window.
void end_pvt_capture();

} // namespace orvenil
