#include "ui/latest_job_runner.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orvenil {

struct LatestJobRunner::State {
    struct Waiting {
        Job job;
        std::shared_ptr<std::atomic<bool>> cancel;
    };

    std::mutex mutex;
    std::optional<Waiting> waiting;
    std::shared_ptr<std::atomic<bool>> running_cancel; // the flag of the job running, if any
    bool thread_running = false;

    // Under the mutex.
    void cancel_all() {
        if (running_cancel) {
            *running_cancel = true;
        }
        waiting.reset();
    }
};

namespace {

// Every runner's state and the worker threads not yet finished, program-wide. Never destroyed: a worker may
// still finish while the program's static objects are torn down.
struct Registry {
    std::mutex mutex;
    std::condition_variable all_finished;
    std::size_t threads = 0;
    std::vector<std::weak_ptr<LatestJobRunner::State>> states;
};

Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

void thread_started() {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    ++all.threads;
}

void thread_finished() {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    if (--all.threads == 0) {
        all.all_finished.notify_all();
    }
}

// The worker yields to the UI thread where both want the processor, so that the window keeps answering while
// a job runs on a machine with few cores. Best effort: where the system refuses, the job runs as it is.
void lower_own_priority() {
#ifdef _WIN32
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    constexpr int background_niceness = 10;
    // On Linux the nice value belongs to each thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), background_niceness);
#endif
}

void work(const std::shared_ptr<LatestJobRunner::State>& state) {
    lower_own_priority();
    for (;;) {
        LatestJobRunner::Job job;
        std::shared_ptr<std::atomic<bool>> cancel;
        {
            std::lock_guard lock(state->mutex);
            if (!state->waiting) {
                state->running_cancel.reset();
                state->thread_running = false;
                break;
            }
            job = std::move(state->waiting->job);
            cancel = std::move(state->waiting->cancel);
            state->waiting.reset();
            state->running_cancel = cancel;
        }
        try {
            job(*cancel);
        } catch (...) {
            // The job's own report is all there is; a worker never ends the program.
        }
        job = nullptr; // what the job holds goes before the thread counts as finished
    }
    thread_finished();
}

} // namespace

LatestJobRunner::LatestJobRunner() : state_(std::make_shared<State>()) {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    std::erase_if(all.states, [](const std::weak_ptr<State>& state) { return state.expired(); });
    all.states.push_back(state_);
}

LatestJobRunner::~LatestJobRunner() {
    cancel();
}

void LatestJobRunner::run(Job job) {
    bool start = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->cancel_all();
        state_->waiting = State::Waiting{std::move(job), std::make_shared<std::atomic<bool>>(false)};
        start = !state_->thread_running;
        state_->thread_running = true;
    }
    if (!start) {
        return;
    }
    thread_started();
    try {
        std::thread([state = state_] { work(state); }).detach();
    } catch (...) {
        {
            std::lock_guard lock(state_->mutex);
            state_->waiting.reset();
            state_->thread_running = false;
        }
        thread_finished();
        throw;
    }
}

void LatestJobRunner::cancel() {
    std::lock_guard lock(state_->mutex);
    state_->cancel_all();
}

std::size_t LatestJobRunner::threads_running() {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    return all.threads;
}

bool LatestJobRunner::cancel_all_and_wait(std::chrono::milliseconds limit) {
    Registry& all = registry();
    std::vector<std::shared_ptr<State>> states;
    {
        std::lock_guard lock(all.mutex);
        for (const std::weak_ptr<State>& weak : all.states) {
            if (std::shared_ptr<State> state = weak.lock()) {
                states.push_back(std::move(state));
            }
        }
    }
    for (const std::shared_ptr<State>& state : states) {
        std::lock_guard lock(state->mutex);
        state->cancel_all();
    }
    std::unique_lock lock(all.mutex);
    return all.all_finished.wait_for(lock, limit, [&all] { return all.threads == 0; });
}

} // namespace orvenil
