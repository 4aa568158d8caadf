// The runner behind the map window's lake bottom: a newer job cancels the running one and replaces a waiting
// one; the runner's end and the program's end cancel what runs. The jobs here wait on flags the test sets, so
// the order of events is fixed and nothing depends on timing.
#include "ui/latest_job_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace orvenil {
namespace {

// Only keeps a broken test from hanging; a correct run never comes near it.
constexpr auto patience = std::chrono::seconds(60);

bool wait_for(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool all_threads_finished() {
    return wait_for([] { return LatestJobRunner::threads_running() == 0; });
}

// A job that says it started, then waits until it is cancelled and, after that, until it is let go.
struct BlockingJob {
    std::atomic<bool> started{false};
    std::atomic<bool> saw_cancel{false};
    std::atomic<bool> let_go{false};

    LatestJobRunner::Job job() {
        return [this](const std::atomic<bool>& cancel) {
            started = true;
            saw_cancel = wait_for([&cancel] { return cancel.load(); });
            wait_for([this] { return let_go.load(); });
        };
    }
};

TEST(LatestJobRunnerTest, ANewJobCancelsTheRunningOneAndReplacesTheWaitingOne) {
    LatestJobRunner runner;
    BlockingJob first;
    std::atomic<int> second_runs{0};
    std::atomic<int> third_runs{0};
    std::atomic<bool> third_cancelled{true};

    runner.run(first.job());
    ASSERT_TRUE(wait_for([&] { return first.started.load(); }));
    runner.run([&](const std::atomic<bool>&) { ++second_runs; });
    ASSERT_TRUE(wait_for([&] { return first.saw_cancel.load(); }));
    runner.run([&](const std::atomic<bool>& cancel) {
        ++third_runs;
        third_cancelled = cancel.load();
    });
    first.let_go = true;

    ASSERT_TRUE(all_threads_finished());
    EXPECT_EQ(second_runs, 0) << "replaced while it waited";
    EXPECT_EQ(third_runs, 1);
    EXPECT_FALSE(third_cancelled) << "each job has a flag of its own";

    // The thread ended with nothing to do; a later job starts another.
    std::atomic<int> later_runs{0};
    runner.run([&](const std::atomic<bool>&) { ++later_runs; });
    ASSERT_TRUE(all_threads_finished());
    EXPECT_EQ(later_runs, 1);
}

TEST(LatestJobRunnerTest, TheRunnersEndCancelsItsJobWithoutWaitingForIt) {
    auto job = std::make_shared<BlockingJob>();
    {
        LatestJobRunner runner;
        runner.run([job, inner = job->job()](const std::atomic<bool>& cancel) { inner(cancel); });
        ASSERT_TRUE(wait_for([&] { return job->started.load(); }));
    }
    ASSERT_TRUE(wait_for([&] { return job->saw_cancel.load(); }));
    EXPECT_EQ(LatestJobRunner::threads_running(), 1u) << "the job outlives its runner until it ends";
    job->let_go = true;
    EXPECT_TRUE(all_threads_finished());
}

TEST(LatestJobRunnerTest, TheProgramsEndCancelsEveryRunnersJobAndWaitsForThem) {
    LatestJobRunner first_runner;
    LatestJobRunner second_runner;
    BlockingJob first;
    BlockingJob second;
    first.let_go = true;
    second.let_go = true;
    first_runner.run(first.job());
    second_runner.run(second.job());
    ASSERT_TRUE(wait_for([&] { return first.started && second.started; }));

    EXPECT_TRUE(LatestJobRunner::cancel_all_and_wait(patience));
    EXPECT_TRUE(first.saw_cancel);
    EXPECT_TRUE(second.saw_cancel);
    EXPECT_EQ(LatestJobRunner::threads_running(), 0u);
}

TEST(LatestJobRunnerTest, AJobThatThrowsEndsOnlyItself) {
    LatestJobRunner runner;
    std::atomic<int> runs{0};
    runner.run([](const std::atomic<bool>&) { throw std::runtime_error("fault"); });
    ASSERT_TRUE(all_threads_finished());
    runner.run([&](const std::atomic<bool>&) { ++runs; });
    ASSERT_TRUE(all_threads_finished());
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace orvenil
