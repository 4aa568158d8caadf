#include "ui/worker_pool.h"

#include <QThread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orvenil {
namespace {

// More than the owners that ever work at once; a job beyond waits for a thread.
constexpr int most_threads = 64;

} // namespace

QThreadPool& worker_pool() {
    static auto* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(most_threads);
        // On Windows this is the priority below normal; Linux keeps every thread at the same static
        // priority, so there the job lowers its nice value (lower_worker_priority).
        created->setThreadPriority(QThread::LowPriority);
        return created;
    }();
    return *pool;
}

void lower_worker_priority() {
#ifdef __linux__
    constexpr int background_niceness = 10;
    // On Linux the nice value belongs to each thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), background_niceness);
#endif
}

} // namespace orvenil
