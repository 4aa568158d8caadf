#pragma once

// The program's worker threads: the one pool where the UI hands off work that would hold its event loop.

#include <QThreadPool>

namespace orvenil {

// The pool every job of the UI runs on. Its threads run below the UI thread's priority, so that the window
// keeps answering while a job runs on a machine with few cores. An owner runs one job at a time, so the pool
// has a thread for every busy owner. It is never destroyed: a job still running when the program ends must
// not hold it open (the program waits for the pool a bounded time, see main).
QThreadPool& worker_pool();

// Lowers the calling thread's priority the same way; each job of the pool calls it first. Best effort: where
// the system refuses, the job runs as it is.
void lower_worker_priority();

} // namespace orvenil
