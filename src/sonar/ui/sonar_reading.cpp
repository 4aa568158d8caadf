// Reading the sonar tab's files on the worker pool, with a report at each step.

#include "sonar/ui/sonar_reading.h"

#include "ui/worker_pool.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <new>
#include <thread>
#include <utility>

namespace orvenil {
namespace {

// Slept after every file read, the last included, so 100 files add at least one second to a run.
constexpr std::chrono::milliseconds pause_after_file(10);

// Sends two reports per file and one at the end: three files read well give seven. A failed or
// cancelled report is the last of its run, and the tables read so far are dropped.
void read_files(QPromise<SonarReadReport>& promise, const std::vector<std::filesystem::path>& files,
                const std::atomic<bool>& cancel) {
    lower_worker_priority();
    const std::size_t total = files.size();
    const auto report = [&](SonarReadReport::Step step, std::size_t index) {
        SonarReadReport said;
        said.step = step;
        said.index = index;
        said.total = total;
        // An index equal to total belongs to no file, so reports about the whole run carry an
        // empty path.
        said.file = index < total ? files[index] : std::filesystem::path();
        return said;
    };
    std::vector<SonarFileTable> tables;
    tables.reserve(total);
    for (std::size_t i = 0; i < total; ++i) {
        // The flag is looked at between files only; a file being parsed is finished first.
        if (cancel) {
            promise.addResult(report(SonarReadReport::Step::cancelled, i));
            return;
        }
        promise.addResult(report(SonarReadReport::Step::reading, i));
        std::string failure;
        try {
            tables.push_back(parse_sonar_gpx(files[i]));
        } catch (const std::exception& error) {
            failure = failure_reason(error);
        } catch (...) {
            failure = "Неизвестная ошибка";
        }
        if (!failure.empty()) {
            SonarReadReport failed = report(SonarReadReport::Step::failed, i);
            failed.failure = std::move(failure);
            promise.addResult(std::move(failed));
            return;
        }
        promise.addResult(report(SonarReadReport::Step::read, i));
        std::this_thread::sleep_for(pause_after_file);
    }
    // Catches a flag set during the last file or the pause after it. Once joining starts, the run
    // can no longer be cancelled.
    if (cancel) {
        promise.addResult(report(SonarReadReport::Step::cancelled, total));
        return;
    }
    SonarReadReport joined = report(SonarReadReport::Step::joined, total);
    try {
        joined.table = std::make_shared<const SonarTable>(join_sonar_tables(std::move(tables)));
    } catch (const std::exception& error) {
        // Every run ends with a report, or the panel would wait for it with its buttons disabled.
        joined.step = SonarReadReport::Step::failed;
        joined.failure = failure_reason(error);
    }
    promise.addResult(std::move(joined));
}

} // namespace

// The task owns the list and a share of the flag, so the caller may let go of both. Setting the
// flag is what stops the run: read_files does not ask whether the future was cancelled.
QFuture<SonarReadReport> read_sonar_files(std::vector<std::filesystem::path> files,
                                          std::shared_ptr<const std::atomic<bool>> cancel) {
    return QtConcurrent::run(
        &worker_pool(), [files = std::move(files), cancel = std::move(cancel)](
                            QPromise<SonarReadReport>& promise) { read_files(promise, files, *cancel); });
}

std::string failure_reason(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return "Недостаточно памяти";
    }
    // The text is copied into the string returned, so it outlives the exception.
    return error.what();
}

} // namespace orvenil
