#pragma once

// Work the UI hands off of which only the newest answer matters (the lake bottom for the latest settings),
// run on the worker pool with its answer brought back to the UI thread.

#include "ui/worker_pool.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvenil {

// Runs an owner's jobs on the worker pool one at a time and hands the newest one's result to `deliver` on the
// UI thread (through a QFutureWatcher). A new job sets the cancel flag of the job running and takes the place
// of one still waiting, which starts when the running one has ended: at most one job of an owner runs and one
// waits. A job cancelled or replaced is never delivered, even when it was done before it looked at its flag.
// When the LatestJob goes (with its owner), its job is cancelled and left to end on its own: a job holds what
// it reads, and its answer then reaches nobody.
template <typename Result> class LatestJob {
public:
    // Looks at its flag now and then and soon gives nothing once it is set. A job reports its own failures
    // in its result: an exception that leaves it is dropped.
    using Work = std::function<std::optional<Result>(const std::atomic<bool>& cancel)>;
    using Deliver = std::function<void(Result& result)>;

    explicit LatestJob(Deliver deliver) : deliver_(std::move(deliver)) {
        QObject::connect(&watcher_, &QFutureWatcherBase::finished, &watcher_, [this] { job_ended(); });
    }
    // Cancels the running job and drops a waiting one, without waiting for either.
    ~LatestJob() { cancel(); }
    LatestJob(const LatestJob&) = delete;
    LatestJob& operator=(const LatestJob&) = delete;

    void run(Work work) {
        waiting_ = std::move(work);
        if (running_) {
            *running_ = true;
        } else {
            start_waiting();
        }
    }

    // Cancels the running job and drops a waiting one.
    void cancel() {
        waiting_ = nullptr;
        if (running_) {
            *running_ = true;
        }
    }

    // Whether a job of this owner is on the pool still (it may be cancelled and about to end).
    bool running() const { return running_ != nullptr; }

private:
    void start_waiting() {
        running_ = std::make_shared<std::atomic<bool>>(false);
        watcher_.setFuture(QtConcurrent::run(
            &worker_pool(),
            [work = std::exchange(waiting_, nullptr), cancel = running_]() -> std::optional<Result> {
                lower_worker_priority();
                try {
                    return work(*cancel);
                } catch (...) {
                    return std::nullopt; // a worker never ends the program
                }
            }));
    }

    void job_ended() {
        const bool cancelled = running_->load();
        running_.reset();
        QFuture<std::optional<Result>> future = watcher_.future();
        std::optional<Result> result = future.resultCount() > 0 ? future.takeResult() : std::nullopt;
        if (waiting_) {
            start_waiting();
        } else if (!cancelled && result) {
            deliver_(*result);
        }
    }

    Deliver deliver_;
    Work waiting_;
    std::shared_ptr<std::atomic<bool>> running_; // the flag of the job on the pool, if any
    QFutureWatcher<std::optional<Result>> watcher_;
};

} // namespace orvenil
