#include "device/converter_stop.h"

#include <QProcess>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

namespace orvenil {
namespace {

void end_process(qint64 process_id, [[maybe_unused]] bool interrupt) {
#ifdef _WIN32
    // A child with a hidden console window cannot be sent Ctrl-C on its own: it is ended.
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process_id))) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
#else
    ::kill(static_cast<pid_t>(process_id), interrupt ? SIGINT : SIGKILL);
#endif
}

int milliseconds_until(ConverterStop::Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ConverterStop::Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000 * 1000));
}

} // namespace

void ConverterStop::attach(const QProcess& process) {
    std::lock_guard lock(mutex_);
    process_id_ = process.processId();
    if (interrupted_) {
        send_interrupt();
    }
}

void ConverterStop::detach() {
    std::lock_guard lock(mutex_);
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
    if (process_id_ != 0) {
        end_process(process_id_, false);
    }
}

ConverterStop::Clock::time_point ConverterStop::deadline() const {
    std::lock_guard lock(mutex_);
    return deadline_;
}

void ConverterStop::send_interrupt() {
    if (process_id_ != 0) {
        end_process(process_id_, true);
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
