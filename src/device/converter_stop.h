#pragma once

#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

class QProcess;

namespace orvenil {

// The time a converter gets to end by itself after it was asked to stop, before it is killed.
inline constexpr std::chrono::milliseconds converter_stop_grace{3000};

// Stops a running converter from any thread; the process object itself stays with the thread that owns it.
// On POSIX the converter is first sent SIGINT: the real converter only then tells the unit to stop streaming
// (killed any other way it leaves the unit streaming). On Windows it is ended at once.
//
// A signal only ever reaches our own child: the owner's thread may reap the converter at any moment, after
// which its id is free for any new process. So the stop holds the process itself from the moment it started
// (a pidfd on Linux, a process handle on Windows), and a signal sent through that reaches nothing once the
// child is gone. Where neither exists the id is signalled only while it still names a child of ours that is
// not yet reaped.
class ConverterStop {
public:
    using Clock = std::chrono::steady_clock;

    ConverterStop() = default;
    ~ConverterStop();
    ConverterStop(const ConverterStop&) = delete;
    ConverterStop& operator=(const ConverterStop&) = delete;

    // The owner's thread, right after the converter started and before anything waits for it (which may reap
    // it): later stop requests reach it. A stop asked for before it started is passed on now.
    void attach(const QProcess& process);
    // The owner's thread: the converter is gone; later requests do nothing.
    void detach();

    // Asks the converter to stop (once; later calls do nothing) and fixes the moment by which it must be
    // gone.
    void interrupt();
    // Ends it at once.
    void kill();
    // When it must be gone: converter_stop_grace after the first interrupt; Clock::time_point::max() before.
    Clock::time_point deadline() const;

private:
    void send_interrupt();
    void end(bool interrupt);
    void release();

    mutable std::mutex mutex_;
    qint64 process_id_ = 0;           // 0 while no converter runs
    std::intptr_t process_hold_ = -1; // the pidfd or process handle; -1 when there is none
    bool interrupted_ = false;
    Clock::time_point deadline_ = Clock::time_point::max();
};

// Owns a converter that its reader is done with until the child is gone: asks it to stop, kills it when it
// still runs at the deadline, and reads and drops what it still writes meanwhile. The process object must
// live this long, since destroying a QProcess kills its child at once. Runs on the thread that owns the
// process.
void reap_converter(std::unique_ptr<QProcess> process, ConverterStop& stop);

} // namespace orvenil
