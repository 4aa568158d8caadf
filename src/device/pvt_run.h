#pragma once

#include "device/converter_stop.h"
#include "device/pvt_capture.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace orvenil {

// One capture run, shared by the start that made it (UI thread), its worker thread and whoever must stop it
// or wait for it: a later start, or the end of the program.
class PvtRun : public std::enable_shared_from_this<PvtRun> {
public:
    // UI thread. `previous` is a run whose converter must be gone before this one's starts.
    PvtRun(QString port, QPlainTextEdit* text_area, std::shared_ptr<PvtRun> previous);

    const QString& port() const { return port_; }
    ConverterStop& converter() { return converter_; }
    std::shared_ptr<PvtRun> take_previous() { return std::move(previous_); }

    // Worker thread: each posts to the UI thread.
    void log(const QString& message);
    // Appends the line and a line feed to the text area and scrolls it to the end. Lines that arrive faster
    // than the window takes them are joined into fewer posts, a bounded number per pass of the event loop;
    // the text that results is the same. When too many wait to be shown, this waits until the window has
    // taken them (or the run is abandoned), so a flood holds neither the window nor ever more memory.
    void show(const QString& line);

    // Worker thread, under the list's mutex: the list is left alone once the run is abandoned.
    void clear_records();
    void keep(PvtRecord record);

    // A later start or the end of the program has taken over: the run keeps and shows nothing more and its
    // converter is asked to stop. UI thread, with pvt_data_list().mutex held.
    void abandon();
    bool abandoned() const { return abandoned_.load(); }

    void mark_finished();
    bool finished() const;
    // True when the run finished by then.
    bool wait_finished_until(ConverterStop::Clock::time_point deadline);
    void wait_finished();

private:
    void post_waiting_lines();
    void show_waiting_lines(); // UI thread

    const QString port_;
    // Made on the UI thread and only read there: once the text area is gone, nothing touches it.
    QPointer<QPlainTextEdit> text_area_;
    std::shared_ptr<PvtRun> previous_;
    ConverterStop converter_;
    std::atomic<bool> abandoned_{false};

    std::mutex text_mutex_;
    std::condition_variable lines_taken_;
    std::deque<QString> waiting_lines_;
    bool lines_posted_ = false;

    mutable std::mutex finish_mutex_;
    std::condition_variable finish_changed_;
    bool finished_ = false;
};

// The body of a run's thread: waits until the previous run's converter is gone (killing it at its deadline),
// runs pvt_worker unless the run was abandoned meanwhile, then reaps the converter and marks the run
// finished.
void run_capture(std::shared_ptr<PvtRun> run);

} // namespace orvenil
