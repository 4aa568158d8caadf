#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace orvenil {

// Runs jobs on a worker thread of its own, for work the UI hands off and of which only the newest answer
// matters (a map redrawn for the latest settings). A new job sets the cancel flag of the job running and
// takes the place of one still waiting, so at most one job of a runner runs and one waits. The thread ends
// when no job waits. It is detached and never keeps the program from ending; a job may outlive its runner,
// so it holds what it reads and reports through post_to_ui with a guard.
class LatestJobRunner {
public:
    // Each job gets a cancel flag of its own; it looks at it now and then and stops soon once it is set.
    // A job reports its own failures: an exception that leaves it is dropped.
    using Job = std::function<void(const std::atomic<bool>& cancel)>;

    LatestJobRunner();
    // Cancels the running job and drops a waiting one, without waiting for either.
    ~LatestJobRunner();
    LatestJobRunner(const LatestJobRunner&) = delete;
    LatestJobRunner& operator=(const LatestJobRunner&) = delete;

    // Throws std::system_error when no thread can be started; the job is then dropped.
    void run(Job job);
    // Cancels the running job and drops a waiting one.
    void cancel();

    // Worker threads of all runners that have not finished yet.
    static std::size_t threads_running();
    // Cancels every job of every runner and waits at most `limit` for their threads to finish, so that no job
    // is left inside a library that the ending program tears down. Gives whether all finished.
    static bool cancel_all_and_wait(std::chrono::milliseconds limit);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace orvenil
