#pragma once

#include <QProcess>

#include <memory>

namespace orvenil {

class PvtRun;

// The body of the capture worker: starts the converter's `pvt` command on the run's port, reads its standard
// output line by line while pvt_running() is set, keeps and shows every fix, and asks the converter to stop
// when it leaves. Every log line and text area change is posted to the UI thread. It does not wait for the
// converter to exit: it hands the process back to be reaped.
std::unique_ptr<QProcess> pvt_worker(PvtRun& run);

} // namespace orvenil
