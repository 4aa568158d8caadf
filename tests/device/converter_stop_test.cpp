// The stop of a converter that the reaper has already collected: its id is free, and a process that takes it
// must get no signal from us.
#include "device/converter_runner.h"
#include "device/converter_stop.h"

#include "device/device_test_fixture.h"

#include <QProcess>

#include <memory>

#ifdef __linux__
#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#endif

namespace orvenil::testing {
namespace {

#ifdef __linux__
// A child of the test with the given process id, waiting for signals at their default actions; -1 when this
// machine lets the test choose no id (that takes CAP_CHECKPOINT_RESTORE), or the id is taken.
pid_t waiting_child_with_id(pid_t id) {
    clone_args args{};
    args.flags = CLONE_CLEAR_SIGHAND;
    args.exit_signal = SIGCHLD;
    args.set_tid = reinterpret_cast<std::uintptr_t>(&id);
    args.set_tid_size = 1;
    const long child = ::syscall(SYS_clone3, &args, sizeof args);
    if (child == 0) {
        for (;;) {
            ::pause();
        }
    }
    return child < 0 ? -1 : static_cast<pid_t>(child);
}

// The signal that ended a child of the test after it was sent SIGTERM: SIGTERM unless an earlier one came.
int ending_signal(pid_t child) {
    ::kill(child, SIGTERM);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

using ConverterStopTest = DeviceTest;

// The converter ends by itself and is reaped; a process of the test takes its id. The reaper's stop, a later
// kill at the deadline and the window's close all reach nothing: the process dies of the test's own SIGTERM.
TEST_F(ConverterStopTest, NoSignalReachesAProcessThatTookTheIdOfAReapedConverter) {
    scenario({"exit 0"});
    auto process = std::make_unique<QProcess>();
    QString failure;
    ASSERT_TRUE(start_converter(*process, QStringLiteral("COM3"), {QStringLiteral("pvt")}, failure))
        << failure.toStdString();
    ConverterStop stop;
    stop.attach(*process);
    const auto id = static_cast<pid_t>(process->processId());
    ASSERT_TRUE(process->waitForFinished(-1)); // QProcess collects the child here
    const pid_t other = waiting_child_with_id(id);
    if (other < 0) {
        GTEST_SKIP() << "this machine lets the test give no process a chosen id";
    }
    ASSERT_EQ(other, id);

    stop.kill();                              // the kill at the deadline
    reap_converter(std::move(process), stop); // the reaper asks the converter to stop
    stop.interrupt();                         // the window's close
    stop.kill();

    EXPECT_EQ(ending_signal(other), SIGTERM);
}
#endif

// While the converter runs, the stop still reaches it.
TEST_F(DeviceTest, TheStopReachesARunningConverter) {
    const QString done = path(QStringLiteral("interrupted"));
    scenario({"stdout ready\\n", "wait-sigint", "write-file " + done.toStdString() + " yes"});
    auto process = std::make_unique<QProcess>();
    QString failure;
    ASSERT_TRUE(start_converter(*process, QStringLiteral("COM3"), {QStringLiteral("pvt")}, failure));
    ConverterStop stop;
    stop.attach(*process);
    ASSERT_TRUE(process->waitForReadyRead(-1)); // it writes once it takes SIGINT

    reap_converter(std::move(process), stop);

#ifndef _WIN32
    EXPECT_EQ(read_bytes(done), QByteArray("yes")) << "not stopped with SIGINT";
#endif
}

} // namespace
} // namespace orvenil::testing
