#include "device/converter_stop.h"

#include <QProcess>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace orvenil {
namespace {

// A hold on the process itself, taken while it is certainly our unreaped child; -1 when the system has none.
std::intptr_t hold_process([[maybe_unused]] qint64 process_id) {
#if defined(_WIN32)
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process_id));
    return process == nullptr ? -1 : reinterpret_cast<std::intptr_t>(process);
#elif defined(SYS_pidfd_open)
    return static_cast<std::intptr_t>(::syscall(SYS_pidfd_open, static_cast<pid_t>(process_id), 0));
#else
    return -1;
#endif
}

void release_process(std::intptr_t hold) {
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(hold));
#else
    ::close(static_cast<int>(hold));
#endif
}

#ifndef _WIN32
// True while the id names a child of ours that has not been reaped (running, or ended and not yet collected).
bool unreaped_child(pid_t process_id) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(process_id), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}
#endif

void end_process(qint64 process_id, std::intptr_t hold, [[maybe_unused]] bool interrupt) {
#ifdef _WIN32
    // A child with a hidden console window cannot be sent Ctrl-C on its own: it is ended. A handle to a
    // process that has ended keeps naming that process, so this reaches nothing else.
    (void)process_id;
    if (hold != -1) {
        TerminateProcess(reinterpret_cast<HANDLE>(hold), 1);
    }
#else
    const int signal = interrupt ? SIGINT : SIGKILL;
#ifdef SYS_pidfd_send_signal
    if (hold != -1) {
        ::syscall(SYS_pidfd_send_signal, static_cast<int>(hold), signal, nullptr, 0);
        return;
    }
#endif
    (void)hold;
    if (unreaped_child(static_cast<pid_t>(process_id))) {
        ::kill(static_cast<pid_t>(process_id), signal);
    }
#endif
}

int milliseconds_until(ConverterStop::Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ConverterStop::Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000 * 1000));
}

} // namespace

ConverterStop::~ConverterStop() {
    release();
}

void ConverterStop::attach(const QProcess& process) {
    std::lock_guard lock(mutex_);
    release();
    process_id_ = process.processId();
    process_hold_ = hold_process(process_id_);
    if (interrupted_) {
        send_interrupt();
    }
}

void ConverterStop::detach() {
    std::lock_guard lock(mutex_);
    release();
    process_id_ = 0;
}

void ConverterStop::interrupt() {
    std::lock_guard lock(mutex_);
    if (interrupted_) {
        return;
    }
    interrupted_ = true;
    deadline_ = Clock::now() + converter_stop_grace;
    send_interrupt();
}

void ConverterStop::kill() {
    std::lock_guard lock(mutex_);
    end(false);
}

ConverterStop::Clock::time_point ConverterStop::deadline() const {
    std::lock_guard lock(mutex_);
    return deadline_;
}

void ConverterStop::send_interrupt() {
    end(true);
}

void ConverterStop::end(bool interrupt) {
    if (process_id_ != 0) {
        end_process(process_id_, process_hold_, interrupt);
    }
}

void ConverterStop::release() {
    if (process_hold_ != -1) {
        release_process(process_hold_);
        process_hold_ = -1;
    }
}

void reap_converter(std::unique_ptr<QProcess> process, ConverterStop& stop) {
    stop.interrupt();
    while (process->state() != QProcess::NotRunning) {
        const int left = milliseconds_until(stop.deadline());
        if (left == 0) {
            process->kill();
            process->waitForFinished(-1);
            break;
        }
        // Whatever it still writes is read and dropped, so neither its pipe nor our buffer fills.
        if (!process->waitForReadyRead(left) && process->state() != QProcess::NotRunning) {
            process->waitForFinished(milliseconds_until(stop.deadline())); // its output is closed
        }
        process->readAllStandardOutput();
    }
    stop.detach();
}

} // namespace orvenil
