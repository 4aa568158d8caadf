#include "device/pvt_capture.h"

#include "device/pvt_run.h"
#include "device/transfer_files.h"
#include "gpx/csv_writer.h"
#include "gpx/number_text.h"
#include "ui/dialogs.h"
#include "ui/post_to_ui.h"
#include "ui/shell.h"

#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvenil {
namespace {

// What the program's end leaves a worker to finish in, after its converter was killed.
constexpr std::chrono::milliseconds worker_exit_grace{250};

struct StartedRun {
    std::shared_ptr<PvtRun> run;
    std::thread thread;
};

// Never destroyed: a worker may still run while the program's static objects are torn down.
struct CaptureState {
    std::atomic<bool> running{false};
    PvtDataList data;
    // UI thread only.
    std::shared_ptr<PvtRun> latest;
    std::vector<StartedRun> started; // threads not yet joined
    std::function<void()> watcher;
};

CaptureState& capture_state() {
    static auto* state = new CaptureState;
    return *state;
}

// Joins the threads of finished runs (each ends right after its run is marked finished).
void join_finished(CaptureState& state) {
    std::erase_if(state.started, [](StartedRun& entry) {
        if (!entry.run->finished()) {
            return false;
        }
        entry.thread.join();
        return true;
    });
}

// Tells the watcher that a capture's converter may have started or ended. UI thread.
void tell_watcher() {
    CaptureState& state = capture_state();
    if (state.watcher) {
        state.watcher();
    }
}

// The body of a run's thread: once the run is over, its converter is gone.
void capture_thread(std::shared_ptr<PvtRun> run) {
    run_capture(run);
    post_to_ui(&tell_watcher);
}

QByteArray pvt_csv_bytes(const std::deque<PvtRecord>& records) {
    std::string out;
    CsvWriter csv(out);
    for (const char* name : {"Lat", "Lon", "time", "speed", "course"}) {
        csv.field(name);
    }
    csv.end_row();
    std::string number;
    for (const PvtRecord& record : records) {
        number.clear();
        append_float_text(number, record.Lat);
        csv.field(number);
        number.clear();
        append_float_text(number, record.Lon);
        csv.field(number);
        csv.field(record.time.toStdString());
        csv.field(record.speed.toStdString());
        csv.field(record.course.toStdString());
        csv.end_row();
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

std::atomic<bool>& pvt_running() {
    return capture_state().running;
}

PvtDataList& pvt_data_list() {
    return capture_state().data;
}

void start_pvt() {
    const QString port = port_text();
    if (port.isEmpty()) {
        log_print(QStringLiteral("Выберите COM-порт!"));
        return;
    }
    if (pvt_running().exchange(true)) {
        return;
    }
    CaptureState& state = capture_state();
    join_finished(state);
    // A stopped worker may still wait for its converter's next line: its converter is stopped now, and the
    // new one starts only once it is gone, so one converter at a time holds the port.
    std::shared_ptr<PvtRun> previous = state.latest && !state.latest->finished() ? state.latest : nullptr;
    QPlainTextEdit* text_area = pvt_textbox();
    auto run = std::make_shared<PvtRun>(port, text_area, previous);
    {
        std::lock_guard lock(state.data.mutex);
        if (previous) {
            previous->abandon();
        }
        state.data.records.clear();
    }
    if (text_area != nullptr) {
        text_area->clear();
    }
    try {
        state.started.reserve(state.started.size() +
                              1); // a running thread must not be dropped by a failed push
        state.started.push_back({run, std::thread(capture_thread, run)});
    } catch (const std::exception& e) {
        run->mark_finished();
        log_print(QStringLiteral("PVT ошибка: ") + QString::fromLocal8Bit(e.what()));
        return;
    }
    state.latest = run;
    log_print(QStringLiteral("PVT запущен."));
    tell_watcher();
}

bool pvt_converter_alive() {
    CaptureState& state = capture_state();
    return std::any_of(state.started.begin(), state.started.end(),
                       [](const StartedRun& entry) { return !entry.run->finished(); });
}

void watch_pvt_converter(std::function<void()> watcher) {
    capture_state().watcher = std::move(watcher);
}

void stop_pvt() {
    if (pvt_running().exchange(false)) {
        log_print(QStringLiteral("Остановка PVT..."));
    }
}

void save_pvt_to_file() {
    PvtDataList& list = pvt_data_list();
    {
        std::lock_guard lock(list.mutex);
        if (list.records.empty()) {
            log_print(QStringLiteral("Нет данных для сохранения."));
            return;
        }
    }
    const FileDialogPlace place(QStringLiteral("downloads"));
    const QString path = dialogs().save_file(nullptr, {{QStringLiteral("CSV"), QStringLiteral("*.csv")}},
                                             QStringLiteral(".csv"));
    if (path.isEmpty()) {
        return;
    }
    QByteArray bytes;
    try {
        // The fixes that came in while the dialog was open are saved too.
        std::lock_guard lock(list.mutex);
        bytes = pvt_csv_bytes(list.records);
    } catch (const std::exception& e) { // memory for a table of millions of fixes
        log_print(QStringLiteral("Ошибка сохранения: ") + QString::fromLocal8Bit(e.what()));
        return;
    }
    const QString failure = save_whole_file(path, bytes);
    log_print(failure.isEmpty() ? QStringLiteral("PVT сохранён: ") + path
                                : QStringLiteral("Ошибка сохранения: ") + failure);
}

void end_pvt_capture() {
    CaptureState& state = capture_state();
    pvt_running().store(false);
    const auto kill_at = ConverterStop::Clock::now() + converter_stop_grace - worker_exit_grace;
    {
        std::lock_guard lock(state.data.mutex);
        for (const StartedRun& entry : state.started) {
            entry.run->abandon();
        }
    }
    for (const StartedRun& entry : state.started) {
        if (!entry.run->wait_finished_until(kill_at)) {
            entry.run->converter().kill();
        }
    }
    for (StartedRun& entry : state.started) {
        if (entry.run->wait_finished_until(kill_at + worker_exit_grace)) {
            entry.thread.join();
        } else {
            entry.thread.detach(); // it holds its run; the program does not wait for it
        }
    }
    state.started.clear();
    state.latest.reset();
    tell_watcher();
}

} // namespace orvenil
