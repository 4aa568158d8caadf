#pragma once

// Reading the sonar tab's files off the UI thread: one file after another on the worker pool, a report at
// each step, the files' points joined into one table at the end.

#include "sonar/core/sonar_table.h"

#include <QFuture>

#include <atomic>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvenil {

struct SonarReadReport {
    enum class Step {
        reading,   // a file is being read
        read,      // it was read
        failed,    // it could not be read: the run ends
        cancelled, // the run was cancelled before the next file
        joined,    // all were read: their table
    };
    Step step = Step::reading;
    std::size_t index = 0; // of the file, from 0
    std::size_t total = 0; // files of the run
    std::filesystem::path file;
    std::string failure;
    std::shared_ptr<const SonarTable> table;
};

// Reads the files in order on the worker pool. Each file is announced (reading) and then counted (read); a
// file that fails ends the run (failed, with the reason); a set flag ends it before the next file
// (cancelled); at the end the table of all comes (joined). A QFutureWatcher brings the reports to its thread
// in this order.
QFuture<SonarReadReport> read_sonar_files(std::vector<std::filesystem::path> files,
                                          std::shared_ptr<const std::atomic<bool>> cancel);

// The reason to show for a failure: the operation's own text, or a Russian one where the library's is English
// and says nothing to the user.
std::string failure_reason(const std::exception& error);

} // namespace orvenil
