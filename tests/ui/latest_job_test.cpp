// The jobs behind the map window's lake bottom and its chart: on the worker pool, a newer job cancels the
// running one and replaces a waiting one, only the newest result reaches the UI thread, and the owner's end
// cancels what runs without waiting for it. The jobs here wait on flags the test sets, so the order of events
// is fixed and nothing depends on timing.
#include "ui/latest_job.h"
#include "ui/worker_pool.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orvenil {
namespace {

// Only keeps a broken test from hanging; a correct run never comes near it.
constexpr int patience_ms = 60'000;

bool wait_for(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A job that says it started, then waits until it is cancelled and, after that, until it is let go; it
// answers its number even when cancelled, as a job does that finished before it looked at its flag.
struct BlockingJob {
    int number = 0;
    std::atomic<bool> started{false};
    std::atomic<bool> saw_cancel{false};
    std::atomic<bool> let_go{false};

    LatestJob<int>::Work work() {
        return [this](const std::atomic<bool>& cancel) -> std::optional<int> {
            started = true;
            saw_cancel = wait_for([&cancel] { return cancel.load(); });
            wait_for([this] { return let_go.load(); });
            return number;
        };
    }
};

// What a LatestJob handed to the UI thread.
struct Delivered {
    std::vector<int> results;
    LatestJob<int>::Deliver deliver() {
        return [this](int& result) { results.push_back(result); };
    }
};

TEST(LatestJobTest, ANewJobCancelsTheRunningOneReplacesTheWaitingOneAndOnlyTheNewestIsDelivered) {
    Delivered delivered;
    LatestJob<int> job(delivered.deliver());
    BlockingJob first{1};
    std::atomic<int> second_runs{0};
    std::atomic<int> third_runs{0};
    std::atomic<bool> third_cancelled{true};

    job.run(first.work());
    ASSERT_TRUE(wait_for([&] { return first.started.load(); }));
    job.run([&](const std::atomic<bool>&) -> std::optional<int> {
        ++second_runs;
        return 2;
    });
    ASSERT_TRUE(wait_for([&] { return first.saw_cancel.load(); }));
    job.run([&](const std::atomic<bool>& cancel) -> std::optional<int> {
        ++third_runs;
        third_cancelled = cancel.load();
        return 3;
    });
    EXPECT_EQ(third_runs, 0) << "the waiting job starts only when the running one has ended";
    first.let_go = true;

    ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, patience_ms));
    EXPECT_EQ(second_runs, 0) << "replaced while it waited";
    EXPECT_EQ(third_runs, 1);
    EXPECT_FALSE(third_cancelled) << "each job has a flag of its own";
    EXPECT_EQ(delivered.results, std::vector<int>{3}) << "the cancelled first job's answer never arrives";

    // With nothing running, a later job starts at once and is delivered too.
    job.run([](const std::atomic<bool>&) -> std::optional<int> { return 4; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, patience_ms));
    EXPECT_EQ(delivered.results, (std::vector<int>{3, 4}));
}

TEST(LatestJobTest, CancellingDropsTheAnswerAndAJobThatGivesNothingIsNotDelivered) {
    Delivered delivered;
    LatestJob<int> job(delivered.deliver());
    BlockingJob blocked{1};
    job.run(blocked.work());
    ASSERT_TRUE(wait_for([&] { return blocked.started.load(); }));
    job.cancel();
    ASSERT_TRUE(wait_for([&] { return blocked.saw_cancel.load(); }));
    blocked.let_go = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, patience_ms));

    job.run([](const std::atomic<bool>&) -> std::optional<int> { return std::nullopt; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, patience_ms));
    job.run([](const std::atomic<bool>&) -> std::optional<int> { throw std::runtime_error("fault"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, patience_ms));
    EXPECT_TRUE(delivered.results.empty());

    // A job that threw ends only itself.
    job.run([](const std::atomic<bool>&) -> std::optional<int> { return 5; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, patience_ms));
    EXPECT_EQ(delivered.results, std::vector<int>{5});
}

TEST(LatestJobTest, TheOwnersEndCancelsItsJobWithoutWaitingForIt) {
    Delivered delivered;
    BlockingJob blocked{1};
    {
        LatestJob<int> job(delivered.deliver());
        job.run(blocked.work());
        ASSERT_TRUE(wait_for([&] { return blocked.started.load(); }));
    }
    ASSERT_TRUE(wait_for([&] { return blocked.saw_cancel.load(); }));
    EXPECT_FALSE(worker_pool().waitForDone(0)) << "the job outlives its owner until it ends";
    blocked.let_go = true;
    EXPECT_TRUE(worker_pool().waitForDone(patience_ms));
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.results.empty());
}

// The program's end: its windows go, and with them the owners, which cancel their jobs; then the program
// waits for the pool, a bounded time.
TEST(LatestJobTest, AtTheProgramsEndTheOwnersCancelTheirJobsAndThePoolIsWaitedForABoundedTime) {
    Delivered delivered;
    BlockingJob first{1};
    BlockingJob second{2};
    BlockingJob stuck{3};
    first.let_go = true;
    second.let_go = true;
    {
        LatestJob<int> first_owner(delivered.deliver());
        LatestJob<int> second_owner(delivered.deliver());
        LatestJob<int> third_owner(delivered.deliver());
        first_owner.run(first.work());
        second_owner.run(second.work());
        third_owner.run(stuck.work());
        ASSERT_TRUE(wait_for([&] { return first.started && second.started && stuck.started; }));
    }
    ASSERT_TRUE(wait_for([&] { return stuck.saw_cancel.load(); }));
    EXPECT_FALSE(worker_pool().waitForDone(10))
        << "a job that does not end is not waited for beyond the bound";
    EXPECT_TRUE(first.saw_cancel);
    EXPECT_TRUE(second.saw_cancel);
    stuck.let_go = true;
    EXPECT_TRUE(worker_pool().waitForDone(patience_ms));
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.results.empty());
}

#ifdef __linux__
TEST(LatestJobTest, JobsRunBelowTheUiThreadsPriority) {
    Delivered delivered;
    LatestJob<int> job(delivered.deliver());
    job.run([](const std::atomic<bool>&) -> std::optional<int> {
        return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, patience_ms));
    ASSERT_EQ(delivered.results.size(), 1u);
    EXPECT_GT(delivered.results[0], getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))))
        << "a higher nice value";
}
#endif

} // namespace
} // namespace orvenil
