#include "device/pvt_run.h"

#include "device/pvt_worker.h"
#include "ui/post_to_ui.h"
#include "ui/shell.h"

#include <QProcess>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <exception>

namespace orvenil {
namespace {

// Lines the text area takes in one pass of the event loop: about 10 ms of the window's time.
constexpr std::size_t lines_per_pass = 2000;
// Lines waiting to be shown beyond which the worker waits for the window (and so reads no more of the
// converter's output meanwhile): a converter faster than the window then fills no memory.
constexpr std::size_t most_waiting_lines = 10000;

void append_and_scroll(QPlainTextEdit& area, const QString& text) {
    // A cursor of its own appends at the end whatever the user's cursor or selection is.
    QTextCursor cursor(area.document());
    cursor.movePosition(QTextCursor::End);
    // One edit: the layout and the undo history take the lines of a batch at once.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Waits until the run is over; a converter still running at its deadline is killed.
void wait_for_end(PvtRun& run) {
    if (!run.wait_finished_until(run.converter().deadline())) {
        run.converter().kill();
        run.wait_finished();
    }
}

} // namespace

PvtRun::PvtRun(QString port, QPlainTextEdit* text_area, std::shared_ptr<PvtRun> previous)
    : port_(std::move(port)), text_area_(text_area), previous_(std::move(previous)) {}

void PvtRun::log(const QString& message) {
    post_to_ui([message] { log_print(message); });
}

void PvtRun::show(const QString& line) {
    std::unique_lock lock(text_mutex_);
    lines_taken_.wait(lock, [this] { return waiting_lines_.size() < most_waiting_lines || abandoned(); });
    waiting_lines_.push_back(line);
    if (!lines_posted_) {
        lines_posted_ = true;
        lock.unlock();
        post_waiting_lines();
    }
}

void PvtRun::post_waiting_lines() {
    // Posted without a guard: the lines must be taken even when the text area is gone, or the worker would
    // wait for them for ever. The callback itself looks whether the area is still there.
    post_to_ui([run = shared_from_this()] { run->show_waiting_lines(); });
}

void PvtRun::show_waiting_lines() {
    QString text;
    bool more = false;
    {
        std::lock_guard lock(text_mutex_);
        const std::size_t count = std::min(waiting_lines_.size(), lines_per_pass);
        for (std::size_t i = 0; i < count; ++i) {
            text += waiting_lines_.front();
            text += u'\n';
            waiting_lines_.pop_front();
        }
        more = !waiting_lines_.empty();
        lines_posted_ = more;
    }
    lines_taken_.notify_all();
    if (more) {
        post_waiting_lines(); // the rest after the events that are already waiting, so the window keeps up
    }
    // An abandoned run's text would land in the area that a later start has just cleared.
    if (!abandoned() && !text_area_.isNull()) {
        append_and_scroll(*text_area_, text);
    }
}

void PvtRun::clear_records() {
    PvtDataList& list = pvt_data_list();
    std::lock_guard lock(list.mutex);
    if (!abandoned()) {
        list.records.clear();
    }
}

void PvtRun::keep(PvtRecord record) {
    PvtDataList& list = pvt_data_list();
    std::lock_guard lock(list.mutex);
    if (!abandoned()) {
        list.records.push_back(std::move(record));
    }
}

void PvtRun::abandon() {
    {
        std::lock_guard lock(text_mutex_); // a worker waiting for the window must not miss it
        abandoned_.store(true);
    }
    lines_taken_.notify_all();
    converter_.interrupt();
}

void PvtRun::mark_finished() {
    {
        std::lock_guard lock(finish_mutex_);
        finished_ = true;
    }
    finish_changed_.notify_all();
}

bool PvtRun::finished() const {
    std::lock_guard lock(finish_mutex_);
    return finished_;
}

bool PvtRun::wait_finished_until(ConverterStop::Clock::time_point deadline) {
    if (deadline == ConverterStop::Clock::time_point::max()) {
        wait_finished(); // no deadline: a timed wait would overflow the clock
        return true;
    }
    std::unique_lock lock(finish_mutex_);
    return finish_changed_.wait_until(lock, deadline, [this] { return finished_; });
}

void PvtRun::wait_finished() {
    std::unique_lock lock(finish_mutex_);
    finish_changed_.wait(lock, [this] { return finished_; });
}

void run_capture(std::shared_ptr<PvtRun> run) {
    try {
        if (const std::shared_ptr<PvtRun> previous = run->take_previous()) {
            wait_for_end(*previous); // one converter on the port at a time
        }
        if (!run->abandoned()) {
            reap_converter(pvt_worker(*run), run->converter());
        }
    } catch (const std::exception&) {
        // Out of memory even for the worker's own report: the run ends, and those waiting for it go on.
    }
    run->mark_finished();
}

} // namespace orvenil
